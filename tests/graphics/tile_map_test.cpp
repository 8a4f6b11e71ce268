// The tile map: cells and planes, block operations, drawing with change
// detection, marking for redraw, and the two range fills against a
// brute-force reference on random small maps.
#include "graphics/tile_map.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/window_handle.h"
#include "platform/headless/window.h"

namespace vantor::graphics {
namespace {

constexpr int kShown = 0;
constexpr int kTiles = 1;
constexpr int kAttributes = 2;
constexpr int kCosts = 3;
constexpr int kDistances = 4;

TEST(TileMapCells, ReadsOfCellsThatDoNotExistGive65535) {
  TileMap map;
  EXPECT_EQ(map.cell(0, kTiles, 0, 0), kNoCell);  // before the map exists
  ASSERT_TRUE(map.create(2, 0, 0, 5, 3, 8, 8));
  const struct {
    int layer, plane, x, y;
  } outside[] = {{2, kTiles, 0, 0}, {-1, kTiles, 0, 0}, {0, 5, 0, 0}, {0, kTiles, 5, 0},
                 {0, kTiles, 0, 3}, {0, kTiles, -1, 0}};
  for (const auto& c : outside) EXPECT_EQ(map.cell(c.layer, c.plane, c.x, c.y), kNoCell);
  EXPECT_EQ(map.cell(1, kDistances, 4, 2), 0);
}

TEST(TileMapCells, EightBitPlanesKeepTheLowByte) {
  TileMap map;
  ASSERT_TRUE(map.create(1, 0, 0, 4, 4, 8, 8));
  for (int plane = 0; plane < kTilePlanes; ++plane) map.setCell(0, plane, 1, 2, 300);
  EXPECT_EQ(map.cell(0, kShown, 1, 2), 300);
  EXPECT_EQ(map.cell(0, kTiles, 1, 2), 300);
  EXPECT_EQ(map.cell(0, kAttributes, 1, 2), 44);
  EXPECT_EQ(map.cell(0, kCosts, 1, 2), 44);
  EXPECT_EQ(map.cell(0, kDistances, 1, 2), 44);
  map.setCell(0, kTiles, 4, 0, 7);  // off the map: nothing
  EXPECT_EQ(map.cell(0, kTiles, 0, 1), 0);
}

TEST(TileMapCells, CreationRefusesEmptyAndOversizedMaps) {
  TileMap map;
  EXPECT_FALSE(map.create(0, 0, 0, 4, 4, 8, 8));
  EXPECT_FALSE(map.create(1, 0, 0, 0, 4, 8, 8));
  EXPECT_FALSE(map.create(1, 0, 0, 4, 0, 8, 8));
  EXPECT_FALSE(map.create(16, 0, 0, 65535, 65535, 8, 8));
  EXPECT_FALSE(map.created());
  ASSERT_TRUE(map.create(1, 0, 0, 4, 4, 8, 8));
  map.setCell(0, kTiles, 1, 1, 9);
  // A new map starts from nothing.
  ASSERT_TRUE(map.create(2, 0, 0, 4, 4, 8, 8));
  EXPECT_EQ(map.cell(0, kTiles, 1, 1), 0);
  EXPECT_FALSE(map.create(0, 0, 0, 4, 4, 8, 8));
  EXPECT_EQ(map.cell(0, kTiles, 1, 1), kNoCell);
}

// The plane as text, one character a cell ('.' for 0).
std::string planeText(const TileMap& map, int layer, int plane) {
  std::string text;
  for (int y = 0; y < map.height(); ++y) {
    for (int x = 0; x < map.width(); ++x) {
      const uint16_t v = map.cell(layer, plane, x, y);
      text += v == 0 ? '.' : static_cast<char>(v < 10 ? '0' + v : 'a' + (v - 10));
    }
    text += '/';
  }
  return text;
}

TEST(TileMapBlocks, FillClipsToTheMap) {
  TileMap map;
  ASSERT_TRUE(map.create(1, 0, 0, 5, 3, 8, 8));
  map.fillRect(0, kTiles, 9, 1, 2, 5, 1);  // x beyond the map: from column 0, cut at the bottom
  EXPECT_EQ(planeText(map, 0, kTiles), "...../11.../11.../");
  map.fillRect(0, 9, 3, 0, 9, 1, 2);  // plane 9 means plane 1; cut at the right
  EXPECT_EQ(planeText(map, 0, kTiles), "...22/11.../11.../");
  map.fillRect(1, kTiles, 0, 0, 5, 3, 3);  // no such layer
  EXPECT_EQ(planeText(map, 0, kTiles), "...22/11.../11.../");
}

TEST(TileMapBlocks, OverlappingCopiesReadEveryCellBeforeOverwritingIt) {
  TileMap map;
  ASSERT_TRUE(map.create(2, 0, 0, 4, 4, 8, 8));
  auto numbered = [&] {
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) map.setCell(0, kTiles, x, y, static_cast<uint16_t>(1 + y * 4 + x));
    }
  };
  // Down one row: bottom-up, no smear.
  numbered();
  map.copyBlock(0, kTiles, 0, 0, 4, 3, 0, kTiles, 0, 1);
  EXPECT_EQ(planeText(map, 0, kTiles), "1234/1234/5678/9abc/");
  // Down and right: cells right to left within each row.
  numbered();
  map.copyBlock(0, kTiles, 0, 0, 3, 3, 0, kTiles, 1, 1);
  EXPECT_EQ(planeText(map, 0, kTiles), "1234/5123/9567/d9ab/");
  // Up and left: top-down, left to right.
  numbered();
  map.copyBlock(0, kTiles, 1, 1, 3, 3, 0, kTiles, 0, 0);
  EXPECT_EQ(planeText(map, 0, kTiles), "6784/abc8/efgc/defg/");
}

TEST(TileMapBlocks, CopiesClipAndReadMissingSourcesAsFFFF) {
  TileMap map;
  ASSERT_TRUE(map.create(2, 0, 0, 4, 2, 8, 8));
  map.setCell(0, kTiles, 0, 0, 5);
  map.setCell(0, kTiles, 1, 0, 6);
  // The destination's edge cuts the width: only two cells fit from x = 2.
  map.copyBlock(0, kTiles, 0, 0, 4, 1, 1, kAttributes, 2, 1);
  EXPECT_EQ(map.cell(1, kAttributes, 2, 1), 5);
  EXPECT_EQ(map.cell(1, kAttributes, 3, 1), 6);
  // No source layer: every cell copied is 0xFFFF (low byte in 8-bit planes).
  map.copyBlock(7, kTiles, 0, 0, 2, 1, 1, kTiles, 0, 0);
  map.copyBlock(7, kTiles, 0, 0, 1, 1, 1, kCosts, 0, 0);
  EXPECT_EQ(map.cell(1, kTiles, 0, 0), 0xFFFF);
  EXPECT_EQ(map.cell(1, kTiles, 1, 0), 0xFFFF);
  EXPECT_EQ(map.cell(1, kCosts, 0, 0), 0xFF);
  EXPECT_EQ(map.cell(1, kTiles, 2, 0), 0);
}

TEST(TileMapBlocks, PlanesMoveRowByRowToAndFromValues) {
  TileMap map;
  ASSERT_TRUE(map.create(1, 0, 0, 3, 2, 8, 8));
  const std::vector<uint16_t> in = {1, 2, 3, 4, 5, 300};
  map.readPlane(0, kCosts, in);
  EXPECT_EQ(map.cell(0, kCosts, 0, 1), 4);
  EXPECT_EQ(map.cell(0, kCosts, 2, 1), 44);
  std::vector<uint16_t> out(4, 9);  // fewer values than cells: only those move
  map.writePlane(0, kCosts, out);
  EXPECT_EQ(out, (std::vector<uint16_t>{1, 2, 3, 4}));
}

// An 8-bit screen of 64 × 32 with a tile sheet of four 4 × 4 tiles in two
// columns at (48, 0): tile t is filled with colour 10 + t except its
// top-left pixel, which has colour 1 (the key of layer 1).
class TileDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::WindowParams params;
    params.clientWidth = 64;
    params.clientHeight = 32;
    ASSERT_TRUE(handle_.create(params));
    ASSERT_TRUE(screen_.create(&handle_, 64, 32, 8, true));
    for (int t = 0; t < 4; ++t) {
      const int sx = 48 + (t % 2) * 4;
      const int sy = (t / 2) * 4;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) *screen_.pixelAddress(sx + x, sy + y) = static_cast<uint8_t>(10 + t);
      }
      *screen_.pixelAddress(sx, sy) = 1;
    }
    for (int i = 0; i < 256; ++i) screen_.palette().setRGB(i, static_cast<uint8_t>(i), 0, 0);
    ASSERT_TRUE(map_.create(2, 8, 4, 3, 2, 4, 4));
    map_.setSheet(0, 48, 0, 2, 2, 200);
    map_.setSheet(1, 48, 0, 2, 2, 1);
    map_.setVisible(0, true);
  }
  // The colour of the cell's pixel (1, 1) and of its top-left pixel.
  int inner(int x, int y) { return *screen_.pixelAddress(8 + x * 4 + 1, 4 + y * 4 + 1); }
  int corner(int x, int y) { return *screen_.pixelAddress(8 + x * 4, 4 + y * 4); }
  uint32_t frameAt(int x, int y) {
    std::vector<uint32_t> pixels;
    platform::Size size = window_.snapshot(pixels);
    return pixels[static_cast<size_t>(y * size.width + x)];
  }

  platform::HeadlessWindow window_;
  host::WindowHandle handle_{window_};
  ScreenSurface screen_;
  TileMap map_;
};

TEST_F(TileDrawTest, WholeMapDrawsOnlyChangedCellsUntilForced) {
  map_.drawAll(screen_, &handle_);  // plane 0 equals plane 1 everywhere
  EXPECT_EQ(inner(0, 0), 0);
  map_.setCell(0, kTiles, 2, 1, 3);
  map_.drawAll(screen_, &handle_);
  EXPECT_EQ(inner(2, 1), 13);
  EXPECT_EQ(inner(0, 0), 0);
  EXPECT_EQ(map_.cell(0, kShown, 2, 1), 3);
  map_.requestFullRedraw();
  map_.drawAll(screen_, &handle_);
  EXPECT_EQ(inner(0, 0), 10);
  EXPECT_EQ(inner(1, 1), 10);
  EXPECT_FALSE(map_.forceRedraw());
}

TEST_F(TileDrawTest, HigherLayersDrawOverLowerOnesThroughTheirKey) {
  map_.setVisible(1, true);
  map_.setKey(1, 10);  // tile 0's body is transparent on layer 1
  for (int x = 0; x < 3; ++x) map_.setCell(0, kTiles, x, 0, 2);
  map_.setCell(1, kTiles, 0, 0, 0);
  map_.setCell(1, kTiles, 1, 0, 1);
  map_.setCell(1, kTiles, 2, 0, 3);
  map_.setSkip(1, true, 3);  // layer 1 leaves tile 3 out
  map_.requestFullRedraw();
  map_.drawAll(screen_, &handle_);
  EXPECT_EQ(inner(0, 0), 12);  // layer 0 shows through the key
  EXPECT_EQ(corner(0, 0), 1);
  EXPECT_EQ(inner(1, 0), 11);  // layer 1's tile over layer 0's
  EXPECT_EQ(inner(2, 0), 12);  // skipped on layer 1
}

TEST_F(TileDrawTest, ALayerWithoutSheetColumnsDrawsNothing) {
  map_.setSheetSize(0, 0, 2);
  map_.setCell(0, kTiles, 0, 0, 3);
  map_.requestFullRedraw();
  map_.drawAll(screen_, &handle_);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(inner(x, y), 0);
  }
}

TEST_F(TileDrawTest, OnePresentCoversEveryDrawnCell) {
  map_.setCell(0, kTiles, 0, 0, 1);
  map_.setCell(0, kTiles, 1, 1, 2);
  map_.drawAll(screen_, &handle_);
  // The box runs from cell (0, 0) to cell (1, 1): pixels (8, 4) to (15, 11).
  EXPECT_EQ(frameAt(9, 5), 0x0B0000u);
  EXPECT_EQ(frameAt(13, 9), 0x0C0000u);
  EXPECT_EQ(frameAt(12, 5), 0u);  // inside the box, undrawn cell (1, 0)
  EXPECT_EQ(frameAt(49, 1), 0u);  // the sheet itself is never presented
  EXPECT_EQ(frameAt(16, 5), 0u);
  *screen_.pixelAddress(16, 5) = 77;  // cell (2, 0), outside the next box
  map_.setCell(0, kTiles, 0, 0, 2);
  map_.drawAll(screen_, &handle_);
  EXPECT_EQ(frameAt(16, 5), 0u);
  EXPECT_EQ(frameAt(9, 5), 0x0C0000u);
}

TEST_F(TileDrawTest, WindowDrawsFromTheMapPositionAndFillsBeyondTheMap) {
  map_.setVisible(0, false);
  map_.setVisible(1, true);
  map_.setCell(1, kTiles, 2, 1, 1);
  // Cells (2, 1) to (3, 2): only (2, 1) is on the map.
  map_.drawWindow(screen_, &handle_, 2, 1, 2, 2, 3, false);
  EXPECT_EQ(inner(0, 0), 11);  // map cell (2, 1) at the map's own position
  EXPECT_EQ(inner(1, 0), 13);  // beyond the map: tile 3 of the first visible layer
  EXPECT_EQ(inner(0, 1), 13);
  EXPECT_EQ(inner(1, 1), 13);
  // With change detection only the cells whose tiles changed draw.
  map_.setCell(1, kTiles, 0, 0, 2);
  map_.drawWindow(screen_, &handle_, 0, 0, 3, 2, 0, true);
  EXPECT_EQ(inner(0, 0), 12);
  EXPECT_EQ(inner(2, 1), 11);  // never taken into plane 0 before
  EXPECT_EQ(inner(1, 0), 13);  // unchanged: left from before
  EXPECT_EQ(map_.cell(1, kShown, 2, 1), 1);
}

TEST_F(TileDrawTest, MarkedCellsDrawAgain) {
  map_.markCells(1, 0, 1, 2);
  map_.drawAll(screen_, &handle_);
  EXPECT_EQ(inner(1, 0), 10);
  EXPECT_EQ(inner(1, 1), 10);
  EXPECT_EQ(inner(0, 0), 0);
}

TEST_F(TileDrawTest, MarkedPixelsAreCutAtTheMapsEdges) {
  struct Case {
    int x, y, w, h;
    const char* marked;  // plane 0 after marking: '*' = marked
  } cases[] = {
      {0, 0, 1, 1, "*../.../"},      {3, 3, 2, 2, "**./**./"},     {-6, -6, 8, 8, "*../.../"},
      {-100, 5, 200, 1, ".../***/"}, {5, 0, 100, 100, ".**/.**/"}, {0, 0, 0, 5, ".../.../"},
      {-9, -9, 4, 4, ".../.../"},    {8, 0, 1, 8, "..*/..*/"},    {20, 20, 4, 4, ".../.../"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(map_.create(2, 8, 4, 3, 2, 4, 4));
    map_.markPixels(c.x, c.y, c.w, c.h);
    std::string text;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        text += map_.cell(0, kShown, x, y) == 0xFFFF ? '*' : '.';
        EXPECT_EQ(map_.cell(1, kShown, x, y), map_.cell(0, kShown, x, y));
      }
      text += '/';
    }
    EXPECT_EQ(text, c.marked) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
  map_.setCellSize(0, 4);
  map_.markPixels(0, 0, 4, 4);  // no cell width: nothing
  EXPECT_EQ(map_.cell(0, kShown, 0, 0), 0);
}

// Reference fills: relax every cell until nothing changes.
std::vector<int> referenceSteps(const TileMap& map, int sx, int sy, int uw, int uh, int budget) {
  const int w = map.width();
  const int h = map.height();
  std::vector<int> d(static_cast<size_t>(w * h), 255);
  d[static_cast<size_t>(sy * w + sx)] = 0;
  auto wall = [&](int x, int y) { return map.cell(0, kCosts, x, y) == 0xFF; };
  auto stripFree = [&](int x, int y, int dx, int dy, int n) {
    for (int k = 0; k < n; ++k) {
      if (x + k * dx >= w || y + k * dy >= h) break;
      if (wall(x + k * dx, y + k * dy)) return false;
    }
    return true;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int next = d[static_cast<size_t>(y * w + x)] + 1;
        if (next > budget || next >= 255) continue;
        struct {
          int tx, ty;
          bool ok;
        } moves[] = {{x - 1, y, x >= 1 && stripFree(x - 1, y, 0, 1, uh)},
                     {x + 1, y, x + uw < w && stripFree(x + uw, y, 0, 1, uh)},
                     {x, y - 1, y >= 1 && stripFree(x, y - 1, 1, 0, uw)},
                     {x, y + 1, y + uh < h && stripFree(x, y + uh, 1, 0, uw)}};
        for (const auto& m : moves) {
          if (!m.ok || m.tx >= w || m.ty >= h) continue;
          int& target = d[static_cast<size_t>(m.ty * w + m.tx)];
          if (target > next) {
            target = next;
            changed = true;
          }
        }
      }
    }
  }
  return d;
}

std::vector<int> referenceCosts(const TileMap& map, int sx, int sy, int budget) {
  const int w = map.width();
  const int h = map.height();
  const int limit = std::min(budget, 254);
  std::vector<int> d(static_cast<size_t>(w * h), 1 << 20);
  d[static_cast<size_t>(sy * w + sx)] = 0;
  for (bool changed = true; changed;) {
    changed = false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int c = map.cell(0, kCosts, x, y);
        if (c >= 0xC0) continue;
        const int enter = c >= 0x80 ? 0 : c;
        const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : around) {
          if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
          const int via = d[static_cast<size_t>(n[1] * w + n[0])] + enter;
          int& here = d[static_cast<size_t>(y * w + x)];
          if (via < here) {
            here = via;
            changed = true;
          }
        }
      }
    }
  }
  for (int& v : d) {
    if (v > limit) v = 255;
  }
  return d;
}

std::vector<int> distancesOf(const TileMap& map) {
  std::vector<int> d;
  for (int y = 0; y < map.height(); ++y) {
    for (int x = 0; x < map.width(); ++x) d.push_back(map.cell(0, kDistances, x, y));
  }
  return d;
}

TEST(TileRangeFill, StepFillWithBudgetZeroReachesOnlyTheStart) {
  TileMap map;
  ASSERT_TRUE(map.create(1, 0, 0, 4, 3, 8, 8));
  map.fillRect(0, kDistances, 0, 0, 4, 3, 7);
  map.stepRangeFill(0, 2, 1, 1, 1, 0);
  std::vector<int> expected(12, 255);
  expected[6] = 0;
  EXPECT_EQ(distancesOf(map), expected);
  map.stepRangeFill(0, 4, 1, 1, 1, 5);  // refused: start off the map, plane untouched
  EXPECT_EQ(distancesOf(map), expected);
}

TEST(TileRangeFill, FootprintOfAWideUnitIsBlockedByWallsOnly) {
  TileMap map;
  ASSERT_TRUE(map.create(1, 0, 0, 5, 3, 8, 8));
  map.setCell(0, kCosts, 2, 0, 0xFF);  // a wall at (2, 0)
  map.setCell(0, kCosts, 3, 2, 0xC0);  // impassable for 'VJ' only
  map.stepRangeFill(0, 0, 0, 2, 1, 9);
  // A unit two cells wide cannot step right into the wall's column from
  // (0, 0), goes round through row 1.
  EXPECT_EQ(distancesOf(map), (std::vector<int>{0, 255, 255, 5, 255, 1, 2, 3, 4, 255, 2, 3, 4, 5, 255}));
}

TEST(TileRangeFill, UnitsOfSizeZeroStayOnTheMap) {
  TileMap map;
  ASSERT_TRUE(map.create(1, 0, 0, 3, 2, 8, 8));
  map.stepRangeFill(0, 2, 1, 0, 0, 20);
  EXPECT_EQ(distancesOf(map), (std::vector<int>{3, 2, 1, 2, 1, 0}));
}

TEST(TileRangeFill, BothFillsMatchTheReferenceOnRandomMaps) {
  std::mt19937 random(36);
  for (int round = 0; round < 300; ++round) {
    const int w = 1 + static_cast<int>(random() % 9);
    const int h = 1 + static_cast<int>(random() % 9);
    TileMap map;
    ASSERT_TRUE(map.create(1, 0, 0, w, h, 8, 8));
    const uint16_t palette[] = {0, 1, 2, 5, 9, 0x7F, 0x80, 0xBF, 0xC0, 0xFE, 0xFF};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) map.setCell(0, kCosts, x, y, palette[random() % std::size(palette)]);
    }
    const int sx = static_cast<int>(random() % static_cast<unsigned>(w));
    const int sy = static_cast<int>(random() % static_cast<unsigned>(h));
    const int uw = static_cast<int>(random() % 4);
    const int uh = static_cast<int>(random() % 4);
    const int budgets[] = {0, 1, 3, 8, 30, 254, 255, 65535};
    const int budget = budgets[random() % std::size(budgets)];
    map.stepRangeFill(0, sx, sy, uw, uh, budget);
    ASSERT_EQ(distancesOf(map), referenceSteps(map, sx, sy, uw, uh, budget))
        << "round " << round << " steps " << w << "x" << h << " unit " << uw << "x" << uh << " budget " << budget;
    map.costRangeFill(0, sx, sy, budget);
    ASSERT_EQ(distancesOf(map), referenceCosts(map, sx, sy, budget))
        << "round " << round << " costs " << w << "x" << h << " budget " << budget;
  }
}

TEST(TileRangeFill, LongCostlyPathsStopAtWhatThePlaneHolds) {
  TileMap map;
  ASSERT_TRUE(map.create(1, 0, 0, 5, 1, 8, 8));
  map.fillRect(0, kCosts, 0, 0, 5, 1, 0x7F);  // 127 a cell
  map.costRangeFill(0, 0, 0, 65535);
  EXPECT_EQ(distancesOf(map), (std::vector<int>{0, 127, 254, 255, 255}));
}

}  // namespace
}  // namespace vantor::graphics
