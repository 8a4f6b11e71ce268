/*
 * Holds the map's cells and settings: creation and release, access to single cells and blocks, and
 * the marking that makes cells draw again. Calls that take a layer number look it up through layer
 * or layerAt, which give null without a map or for a bad index. Writing a cell draws nothing; a
 * later draw compares the Tiles plane with ShownTiles, so marking works by making the two differ.
 * Each plane is stored row by row, with cell (x, y) at y × width + x.
 */
#include "graphics/tile_map.h"

#include <algorithm>
#include <new>

namespace vantor::graphics {
namespace {

// Plane numbers outside 0..4 mean the tile plane where the commands say so.
int planeOrTiles(int plane) { return plane >= 0 && plane < kTilePlanes ? plane : static_cast<int>(TilePlane::Tiles); }

// For the calls that refuse a bad plane instead of falling back to the tile plane as planeOrTiles
// does.
bool validPlane(int plane) { return plane >= 0 && plane < kTilePlanes; }

}  // namespace

// Every cell starts at 0. Both kinds of plane store 16-bit elements; the mask alone makes a plane
// 8-bit, so 0x1FF set in one is kept as 0xFF.
void TilePlaneCells::allocate(int width, int height, bool eightBit) {
  cells_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  mask_ = eightBit ? 0xFF : 0xFFFF;
}

// Masks the value here because std::fill goes past set.
void TilePlaneCells::fill(uint16_t value) { std::fill(cells_.begin(), cells_.end(), static_cast<uint16_t>(value & mask_)); }

bool TileMap::create(int layers, int screenX, int screenY, int width, int height, int cellWidth, int cellHeight) {
  // The old map goes first, so a failed create leaves no map at all rather than the previous one.
  release();
  screenX_ = screenX;
  screenY_ = screenY;
  width_ = width;
  height_ = height;
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  // Widened before multiplying, because the product of two ints can exceed an int: 65536 × 65536
  // is 2^32.
  const int64_t cells = int64_t{width} * height;
  if (layers <= 0 || width <= 0 || height <= 0 || cells * layers > kMaxMapCells) {
    release();
    return false;
  }
  try {
    layers_.resize(static_cast<size_t>(layers));
    for (TileLayer& layer : layers_) {
      for (int plane = 0; plane < kTilePlanes; ++plane) {
        // Planes 2 to 4, from Attributes on, hold 8-bit values; the two tile planes before them
        // keep 16 bits.
        layer.planes[static_cast<size_t>(plane)].allocate(width, height, plane >= static_cast<int>(TilePlane::Attributes));
      }
    }
    workQueue_.assign(static_cast<size_t>(cells), 0);
    // One item per cell and layer is enough for a whole drawAll without drawing the list early.
    drawList_.allocate(static_cast<size_t>(cells * layers));
  } catch (const std::bad_alloc&) {
    // Frees the layers allocated before the failure too, so no half-built map remains.
    release();
    return false;
  }
  // ShownTiles and Tiles are both all 0 now, so change detection finds no map cell to draw until a
  // tile changes or a cell is marked.
  created_ = true;
  return true;
}

void TileMap::release() {
  layers_.clear();
  // clear alone keeps the capacity; this asks for the memory to be given back as well.
  layers_.shrink_to_fit();
  workQueue_.clear();
  workQueue_.shrink_to_fit();
  drawList_.allocate(0);
  created_ = false;
  forceRedraw_ = false;
  screenX_ = screenY_ = width_ = height_ = cellWidth_ = cellHeight_ = 0;
}

const TileLayer* TileMap::layer(int index) const {
  if (!created_ || index < 0 || index >= layerCount()) return nullptr;
  return &layers_[static_cast<size_t>(index)];
}

TileLayer* TileMap::layerAt(int index) {
  if (!created_ || index < 0 || index >= layerCount()) return nullptr;
  return &layers_[static_cast<size_t>(index)];
}

uint16_t TileMap::cell(int layer, int plane, int x, int y) const {
  const TileLayer* l = this->layer(layer);
  // A 16-bit plane can also hold 0xFFFF, so the result alone does not tell a missing cell from a
  // stored value.
  if (!l || !validPlane(plane) || !onMap(x, y)) return kNoCell;
  return l->planes[static_cast<size_t>(plane)].get(indexOf(x, y));
}

void TileMap::setCell(int layer, int plane, int x, int y, uint16_t value) {
  TileLayer* l = layerAt(layer);
  if (!l || !validPlane(plane) || !onMap(x, y)) return;
  l->planes[static_cast<size_t>(plane)].set(indexOf(x, y), value);
}

void TileMap::fillRect(int layer, int plane, int x, int y, int w, int h, uint16_t value) {
  TileLayer* l = layerAt(layer);
  if (!l) return;
  TilePlaneCells& cells = l->planes[static_cast<size_t>(planeOrTiles(plane))];
  // A start off the map moves to 0 without shortening the size: x = -2 with w = 5 fills columns 0
  // to 4, not 0 to 2.
  if (x < 0 || x >= width_) x = 0;
  if (y < 0 || y >= height_) y = 0;
  // On a map 10 cells wide, x = 8 and w = 5 leave w = 2. A size of zero or less simply runs no
  // loop.
  w = std::min(w, width_ - x);
  h = std::min(h, height_ - y);
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) cells.set(indexOf(column, row), value);
  }
}

void TileMap::copyBlock(int srcLayer, int srcPlane, int sx, int sy, int w, int h, int dstLayer, int dstPlane, int dx,
                        int dy) {
  TileLayer* destination = layerAt(dstLayer);
  if (!destination) return;
  TilePlaneCells& to = destination->planes[static_cast<size_t>(planeOrTiles(dstPlane))];
  if (dx < 0 || dx >= width_) dx = 0;
  if (dy < 0 || dy >= height_) dy = 0;
  const TileLayer* source = layer(srcLayer);
  const int fromPlane = planeOrTiles(srcPlane);
  if (sx < 0 || sx >= width_) sx = 0;
  if (sy < 0 || sy >= height_) sy = 0;
  // The nearer edge decides, source or destination: with width 10, sx = 2, dx = 7 and w = 6, the
  // limits 8 and 3 leave w = 3.
  w = std::min({w, width_ - sx, width_ - dx});
  h = std::min({h, height_ - sy, height_ - dy});
  if (w <= 0 || h <= 0) return;

  auto copyCell = [&](int i, int j) {
    // A missing source layer does not cancel the copy: the destination cells become kNoCell, which
    // an 8-bit plane stores as 0xFF.
    const uint16_t value =
        source ? source->planes[static_cast<size_t>(fromPlane)].get(indexOf(sx + i, sy + j)) : kNoCell;
    to.set(indexOf(dx + i, dy + j), value);
  };
  if (sy < dy) {
    for (int j = h - 1; j >= 0; --j) {
      if (sx < dx) {
        for (int i = w - 1; i >= 0; --i) copyCell(i, j);
      } else {
        for (int i = 0; i < w; ++i) copyCell(i, j);
      }
    }
  } else {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) copyCell(i, j);
    }
  }
}

void TileMap::readPlane(int layer, int plane, std::span<const uint16_t> values) {
  TileLayer* l = layerAt(layer);
  if (!l || !validPlane(plane)) return;
  // With fewer values than cells, the remaining cells keep what they held.
  const int count = std::min(cellCount(), static_cast<int>(values.size()));
  for (int i = 0; i < count; ++i) l->planes[static_cast<size_t>(plane)].set(i, values[static_cast<size_t>(i)]);
}

void TileMap::writePlane(int layer, int plane, std::span<uint16_t> values) const {
  const TileLayer* l = this->layer(layer);
  if (!l || !validPlane(plane)) return;
  const int count = std::min(cellCount(), static_cast<int>(values.size()));
  for (int i = 0; i < count; ++i) values[static_cast<size_t>(i)] = l->planes[static_cast<size_t>(plane)].get(i);
}

void TileMap::setSheet(int layer, int sheetX, int sheetY, int sheetColumns, int sheetRows, int key) {
  TileLayer* l = layerAt(layer);
  if (!l) return;
  l->sheetX = sheetX;
  l->sheetY = sheetY;
  l->sheetColumns = sheetColumns;
  l->sheetRows = sheetRows;
  l->key = key;
}

void TileMap::setSheetPosition(int layer, int sheetX, int sheetY) {
  if (TileLayer* l = layerAt(layer)) {
    l->sheetX = sheetX;
    l->sheetY = sheetY;
  }
}

void TileMap::setSheetSize(int layer, int sheetColumns, int sheetRows) {
  if (TileLayer* l = layerAt(layer)) {
    l->sheetColumns = sheetColumns;
    l->sheetRows = sheetRows;
  }
}

void TileMap::setKey(int layer, int key) {
  if (TileLayer* l = layerAt(layer)) l->key = key;
}

void TileMap::setVisible(int layer, bool visible) {
  if (TileLayer* l = layerAt(layer)) l->visible = visible;
}

void TileMap::setSkip(int layer, bool enabled, int tile) {
  TileLayer* l = layerAt(layer);
  if (!l) return;
  l->skipEnabled = enabled;
  // Turning the skip off keeps the last tile number.
  if (enabled) l->skipTile = tile;
}

void TileMap::setScreenPosition(int x, int y) {
  // Marks no cell: change detection compares tile numbers alone, so a move by itself does not make
  // drawn cells draw again.
  screenX_ = x;
  screenY_ = y;
}

void TileMap::setCellSize(int width, int height) {
  cellWidth_ = width;
  cellHeight_ = height;
}

void TileMap::markCells(int x, int y, int w, int h) {
  if (!created_) return;
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  // Summed in 64 bits so that a large x + w cannot overflow before it is cut at the map's edge.
  const int right = static_cast<int>(std::min<int64_t>(int64_t{x} + w, width_));
  const int bottom = static_cast<int>(std::min<int64_t>(int64_t{y} + h, height_));
  for (TileLayer& l : layers_) {
    TilePlaneCells& shown = l.planes[static_cast<size_t>(TilePlane::ShownTiles)];
    const TilePlaneCells& tiles = l.planes[static_cast<size_t>(TilePlane::Tiles)];
    for (int row = top; row < bottom; ++row) {
      for (int column = left; column < right; ++column) {
        const int index = indexOf(column, row);
        // One less than the tile differs from it for every value, also for 0, which wraps to
        // 0xFFFF, so takeChanges will report the cell.
        shown.set(index, static_cast<uint16_t>(tiles.get(index) - 1));
      }
    }
  }
}

void TileMap::markPixels(int x, int y, int w, int h) {
  // setCellSize accepts any size, so zero and negative ones must be stopped before the divisions
  // below.
  if (!created_ || cellWidth_ <= 0 || cellHeight_ <= 0 || w <= 0 || h <= 0) return;
  // Floor division, so that pixels left of or above the map fall in
  // columns and rows below 0, which markCells cuts away.
  auto cellOf = [](int64_t pixel, int size) {
    // With size 16, pixel -1 gives -(16 / 16) = -1 and pixel -17 gives -(32 / 16) = -2; plain
    // division would give 0 and -1.
    return pixel >= 0 ? pixel / size : -((-pixel + size - 1) / size);
  };
  const int64_t left = cellOf(x, cellWidth_);
  // Uses the last pixel inside the rectangle, so that ending on a cell border does not touch the
  // next cell: x = 10, w = 22 and size 16 end at pixel 31, column 1.
  const int64_t right = cellOf(int64_t{x} + w - 1, cellWidth_);
  const int64_t top = cellOf(y, cellHeight_);
  const int64_t bottom = cellOf(int64_t{y} + h - 1, cellHeight_);
  // Bounds the values so they fit an int. Both -1 and the limit lie just off the map, so a
  // rectangle wholly outside still marks nothing.
  auto clampCell = [](int64_t v, int limit) { return static_cast<int>(std::clamp<int64_t>(v, -1, limit)); };
  const int x0 = clampCell(left, width_);
  const int y0 = clampCell(top, height_);
  markCells(x0, y0, clampCell(right, width_) - x0 + 1, clampCell(bottom, height_) - y0 + 1);
}

}  // namespace vantor::graphics
