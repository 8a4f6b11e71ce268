// Drawing the map: which cells of which layers become draw-list items, and
// how the list reaches the screen.
#include <algorithm>
#include <limits>

#include "graphics/primitives.h"
#include "graphics/tile_map.h"

namespace vantor::graphics {
namespace {

// Positions beyond this lie far off any screen; such copies draw nothing.
constexpr int64_t kFarAway = int64_t{1} << 30;

// Strictly inside ±2^30 a position fits the int32_t fields of DrawItem, and the difference of two
// such positions still fits 32 bits.
bool near(int64_t v) { return v > -kFarAway && v < kFarAway; }

}  // namespace

void DrawList::allocate(size_t capacity) {
  // The vector's size is the list's capacity, while count_ tells how many entries are in use; add
  // therefore never grows the vector.
  items_.assign(capacity, DrawItem{});
  items_.shrink_to_fit();
  clear();
}

void DrawList::clear() {
  count_ = 0;
  any_ = false;
  bounds_ = {};
}

void DrawList::begin(int cellWidth, int cellHeight) {
  clear();
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
}

void DrawList::add(const DrawItem& item, ScreenSurface& screen) {
  // A list of capacity 0, as release leaves it, drops the item; there is no slot to write to.
  if (items_.empty()) return;
  // A full list is drawn at once, in order, which frees every slot. bounds_ stays, so finish also
  // presents the area of these earlier items.
  if (count_ == items_.size()) drawItems(screen);
  items_[count_++] = item;
  if (!any_) {
    bounds_ = {item.destX, item.destY, item.destX, item.destY};
    any_ = true;
  } else {
    bounds_.left = std::min(bounds_.left, item.destX);
    bounds_.top = std::min(bounds_.top, item.destY);
    bounds_.right = std::max(bounds_.right, item.destX);
    bounds_.bottom = std::max(bounds_.bottom, item.destY);
  }
}

void DrawList::drawItems(ScreenSurface& screen) {
  for (size_t i = 0; i < count_; ++i) {
    const DrawItem& item = items_[i];
    keyedCopy(screen, item.destX, item.destY, item.sourceX, item.sourceY, cellWidth_, cellHeight_, item.key);
  }
  // any_ and bounds_ are left alone, because this can run in the middle of a draw.
  count_ = 0;
}

void DrawList::finish(ScreenSurface& screen, host::WindowHandle* window) {
  drawItems(screen);
  // Tests any_ and not count_, which drawItems has just set to 0.
  if (!any_) return;
  // bounds_ spans top-left corners only, so one cell is added each way: corners at 32 and 96 with
  // cells 32 wide present 64 + 32 = 96 pixels.
  screen.presentRect(window, bounds_.left, bounds_.top, bounds_.width() + cellWidth_, bounds_.height() + cellHeight_);
  any_ = false;
}

// Goes through all layers without an early exit, since each one's shown tile must be updated.
// Hidden layers count as well. A second call for the same cell gives false until a tile changes or
// the cell is marked.
bool TileMap::takeChanges(int index) {
  bool changed = false;
  for (TileLayer& l : layers_) {
    TilePlaneCells& shown = l.planes[static_cast<size_t>(TilePlane::ShownTiles)];
    const uint16_t tile = l.planes[static_cast<size_t>(TilePlane::Tiles)].get(index);
    if (shown.get(index) != tile) changed = true;
    shown.set(index, tile);
  }
  return changed;
}

void TileMap::addTile(ScreenSurface& screen, const TileLayer& layer, int tile, int64_t destX, int64_t destY) {
  // A sheet without columns has no tile positions: the layer draws nothing.
  if (layer.sheetColumns <= 0) return;
  if (layer.skipEnabled && tile == layer.skipTile) return;
  // Tiles are numbered row by row on the sheet: tile 7 with 5 columns is column 2, row 1, so 16 ×
  // 16 cells put it 32 pixels right of and 16 below the sheet's corner.
  const int64_t sourceX = layer.sheetX + int64_t{tile % layer.sheetColumns} * cellWidth_;
  const int64_t sourceY = layer.sheetY + int64_t{tile / layer.sheetColumns} * cellHeight_;
  // Must come before the casts below, which would otherwise cut off high bits and give a wrong
  // position.
  if (!near(sourceX) || !near(sourceY) || !near(destX) || !near(destY)) return;
  drawList_.add({static_cast<int32_t>(sourceX), static_cast<int32_t>(sourceY), static_cast<int32_t>(destX),
                 static_cast<int32_t>(destY), static_cast<uint8_t>(layer.key)},
                screen);
}

void TileMap::addCell(ScreenSurface& screen, int x, int y, int64_t destX, int64_t destY, int outsideTile) {
  // A cell beyond the map has no tiles of its own, so x and y are ignored here. If the first
  // visible layer skips this tile, no other layer is tried.
  if (outsideTile >= 0) {
    for (const TileLayer& l : layers_) {
      if (!l.visible) continue;
      addTile(screen, l, outsideTile, destX, destY);
      return;
    }
    return;
  }
  const int index = indexOf(x, y);
  // Adds every visible layer even if just one changed, lowest index first, so that later layers
  // land on top and leave earlier ones visible through their key colour.
  for (const TileLayer& l : layers_) {
    if (l.visible) addTile(screen, l, l.planes[static_cast<size_t>(TilePlane::Tiles)].get(index), destX, destY);
  }
}

void TileMap::drawAll(ScreenSurface& screen, host::WindowHandle* window) {
  if (!created_) return;
  drawList_.begin(cellWidth_, cellHeight_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (!forceRedraw_ && !takeChanges(indexOf(x, y))) continue;
      addCell(screen, x, y, screenX_ + int64_t{x} * cellWidth_, screenY_ + int64_t{y} * cellHeight_, -1);
    }
  }
  // A request for a full redraw lasts for one drawAll.
  forceRedraw_ = false;
  drawList_.finish(screen, window);
}

void TileMap::drawWindow(ScreenSurface& screen, host::WindowHandle* window, int x, int y, int w, int h,
                         int outsideTile, bool changedOnly) {
  if (!created_ || w <= 0 || h <= 0) return;
  // Cells beyond the map change nothing but pixels: leave out the columns
  // and rows that are beyond the map and would land beyond the screen.
  auto span = [](int count, int onMap, int origin, int cellSize, int screenSize) {
    int64_t visible = 0;
    // Rounds up so that a partly visible cell counts: screen size 640, origin 10 and cell size 32
    // give (630 + 31) / 32 = 20.
    if (cellSize > 0 && origin < screenSize) visible = (int64_t{screenSize} - origin + cellSize - 1) / cellSize;
    return static_cast<int>(std::min<int64_t>(count, std::max<int64_t>(std::max(onMap, 0), visible)));
  };
  // width_ - x counts the columns up to the map's right edge, including any left of the map: x =
  // -2 on a map 10 wide gives 12. These stay even off the screen, so that takeChanges still
  // reaches their cells.
  const int columns = span(w, width_ - x, screenX_, cellWidth_, screen.width());
  const int rows = span(h, height_ - y, screenY_, cellHeight_, screen.height());
  drawList_.begin(cellWidth_, cellHeight_);
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const int64_t destX = screenX_ + int64_t{i} * cellWidth_;
      const int64_t destY = screenY_ + int64_t{j} * cellHeight_;
      const int64_t mapX = int64_t{x} + i;
      const int64_t mapY = int64_t{y} + j;
      if (mapX < 0 || mapY < 0 || mapX >= width_ || mapY >= height_) {
        // A negative tile would make addCell take the cell's own tiles, here those of (0, 0), so
        // it becomes 0. These cells draw even with changedOnly, having no shown tile to compare.
        addCell(screen, 0, 0, destX, destY, std::max(outsideTile, 0));
        continue;
      }
      const int column = static_cast<int>(mapX);
      const int row = static_cast<int>(mapY);
      // Compares by map cell, not by place on the screen, so a different x or y alone does not
      // make a cell count as changed.
      if (changedOnly && !takeChanges(indexOf(column, row))) continue;
      addCell(screen, column, row, destX, destY, -1);
    }
  }
  drawList_.finish(screen, window);
}

}  // namespace vantor::graphics
