// A grid of cells in several layers. Each layer shows tile numbers taken
// from a tile sheet that lies on the game screen and carries five planes
// of cells: the tile last drawn, the tile to show, free attributes,
// movement costs and the distances the two range fills leave.
//
// Coordinates and sizes are in cells unless they say pixels. Every
// operation on a map that does not exist, a layer, plane or cell out of
// range does nothing (reads give kNoCell); nothing writes outside the map.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/screen_surface.h"

namespace vantor::host {
class WindowHandle;
}

namespace vantor::graphics {

enum class TilePlane : uint8_t {
  ShownTiles = 0,  // 16 bits: the tile number last drawn in the cell
  Tiles = 1,       // 16 bits: the tile number the cell should show
  Attributes = 2,  // 8 bits: free for the scenario
  Costs = 3,       // 8 bits: 0..0x7F cost, 0x80..0xBF free, 0xC0.. impassable
  Distances = 4,   // 8 bits: the range fills' result; kUnreached = not reached
};
inline constexpr int kTilePlanes = 5;

// What a read of a cell that does not exist gives.
inline constexpr uint16_t kNoCell = 0xFFFF;
// A cell of the distance plane that no range fill reached.
inline constexpr uint8_t kUnreached = 255;
// A cost byte that also blocks the footprint of a unit of several cells.
inline constexpr uint8_t kWall = 0xFF;
// Maps larger than this many cells in all layers together are refused as
// if their memory could not be had.
inline constexpr int64_t kMaxMapCells = int64_t{1} << 20;

// One plane of a layer: width × height cells, row by row.
class TilePlaneCells {
 public:
  void allocate(int width, int height, bool eightBit);
  uint16_t get(int index) const { return cells_[static_cast<size_t>(index)]; }
  // 8-bit planes keep the low byte.
  void set(int index, uint16_t value) { cells_[static_cast<size_t>(index)] = value & mask_; }
  void fill(uint16_t value);
  bool eightBit() const { return mask_ == 0xFF; }

 private:
  std::vector<uint16_t> cells_;
  uint16_t mask_ = 0xFFFF;
};

struct TileLayer {
  bool visible = false;
  int32_t key = 0;  // transparent colour of the layer's tiles
  int32_t sheetX = 0;
  int32_t sheetY = 0;
  int32_t sheetColumns = 0;  // 0: the layer draws nothing
  int32_t sheetRows = 0;     // kept, not used
  bool skipEnabled = false;
  int32_t skipTile = 0;
  std::array<TilePlaneCells, kTilePlanes> planes;
};

// One tile copy: cellWidth × cellHeight pixels from the source to the
// destination, leaving out pixels of the key colour.
struct DrawItem {
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  int32_t destX = 0;
  int32_t destY = 0;
  uint8_t key = 0;
};

// The tile copies of one draw, drawn in the order they were added. A draw
// that needs more items than the list holds draws the full list and goes
// on, so the pixels come out the same.
class DrawList {
 public:
  void allocate(size_t capacity);
  void clear();
  // Starts a draw with the map's cell size.
  void begin(int cellWidth, int cellHeight);
  void add(const DrawItem& item, ScreenSurface& screen);
  // Draws what is left and presents the box around every destination of
  // this draw; an empty draw presents nothing.
  void finish(ScreenSurface& screen, host::WindowHandle* window);
  size_t capacity() const { return items_.size(); }

 private:
  void drawItems(ScreenSurface& screen);

  std::vector<DrawItem> items_;
  size_t count_ = 0;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  bool any_ = false;
  Rect bounds_;  // left-most, top-most, right-most, bottom-most destination corner
};

class TileMap {
 public:
  // 'VC': releases any map, then makes one. False (no map) for 0 layers,
  // a width or height of 0, or memory that cannot be had.
  bool create(int layers, int screenX, int screenY, int width, int height, int cellWidth, int cellHeight);
  void release();

  bool created() const { return created_; }
  int layerCount() const { return static_cast<int>(layers_.size()); }
  int width() const { return width_; }
  int height() const { return height_; }
  int screenX() const { return screenX_; }
  int screenY() const { return screenY_; }
  int cellWidth() const { return cellWidth_; }
  int cellHeight() const { return cellHeight_; }
  bool forceRedraw() const { return forceRedraw_; }
  // Null when there is no map or no such layer.
  const TileLayer* layer(int index) const;

  // 'VG': the cell's value, kNoCell when it does not exist.
  uint16_t cell(int layer, int plane, int x, int y) const;
  // 'VS'.
  void setCell(int layer, int plane, int x, int y, uint16_t value);
  // 'VB': a plane outside 0..4 means plane 1; x, y off the map mean 0; the
  // size is cut at the map's edges.
  void fillRect(int layer, int plane, int x, int y, int w, int h, uint16_t value);
  // 'VT': clipped and ordered so that an overlapping copy within one plane
  // reads every cell before it is overwritten.
  void copyBlock(int srcLayer, int srcPlane, int sx, int sy, int w, int h, int dstLayer, int dstPlane, int dx, int dy);
  // 'VR' and 'VW': the plane row by row from or to `values`; only as many
  // cells as there are values are moved.
  void readPlane(int layer, int plane, std::span<const uint16_t> values);
  void writePlane(int layer, int plane, std::span<uint16_t> values) const;
  // The number of cells of one plane (width × height); 0 without a map.
  int cellCount() const { return created_ ? width_ * height_ : 0; }

  // Layer settings ('VP', 'VV', 'VX', 'VZ'); nothing without the map or layer.
  void setSheet(int layer, int sheetX, int sheetY, int sheetColumns, int sheetRows, int key);
  void setSheetPosition(int layer, int sheetX, int sheetY);
  void setSheetSize(int layer, int sheetColumns, int sheetRows);
  void setKey(int layer, int key);
  void setVisible(int layer, bool visible);
  void setSkip(int layer, bool enabled, int tile);
  void requestFullRedraw() { forceRedraw_ = true; }
  // These two also work before 'VC'.
  void setScreenPosition(int x, int y);
  void setCellSize(int width, int height);

  // 'VF': every cell whose tiles changed (every cell after
  // requestFullRedraw), then presents the box of what was drawn.
  void drawAll(ScreenSurface& screen, host::WindowHandle* window);
  // 'VE': the map's cells (x..x+w-1, y..y+h-1) drawn from the map's screen
  // position on, as a scrolling window; cells beyond the map show
  // `outsideTile` from the first visible layer.
  void drawWindow(ScreenSurface& screen, host::WindowHandle* window, int x, int y, int w, int h, int outsideTile,
                  bool changedOnly);

  // 'VIC': the cells draw again at the next draw with change detection.
  void markCells(int x, int y, int w, int h);
  // 'VIP': the same for every cell a pixel rectangle (relative to the map's
  // screen position) touches; the rectangle is cut at the map's edges.
  void markPixels(int x, int y, int w, int h);

  // 'VH': step counts for a unit of unitWidth × unitHeight cells whose
  // top-left corner starts at (x, y); a cell of cost kWall in the strip a
  // move enters blocks it. Distances go to the layer's distance plane.
  void stepRangeFill(int layer, int x, int y, int unitWidth, int unitHeight, int budget);
  // 'VJ': least total cost of the cells entered on the way from (x, y),
  // for totals up to the budget (and at most 254, what the plane holds).
  void costRangeFill(int layer, int x, int y, int budget);

 private:
  TileLayer* layerAt(int index);
  bool onMap(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  int indexOf(int x, int y) const { return y * width_ + x; }
  // Copies the tiles to the shown tiles of every layer at the cell; true
  // when any layer's value changed.
  bool takeChanges(int index);
  // Adds the items of cell (x, y) of the visible layers drawn at the pixel
  // position; `outsideTile` < 0 uses the cell's own tiles.
  void addCell(ScreenSurface& screen, int x, int y, int64_t destX, int64_t destY, int outsideTile);
  void addTile(ScreenSurface& screen, const TileLayer& layer, int tile, int64_t destX, int64_t destY);

  bool created_ = false;
  bool forceRedraw_ = false;
  int screenX_ = 0;
  int screenY_ = 0;
  int width_ = 0;
  int height_ = 0;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  std::vector<TileLayer> layers_;
  DrawList drawList_;
  // The range fills' queue of cell indices.
  std::vector<int> workQueue_;
};

}  // namespace vantor::graphics
