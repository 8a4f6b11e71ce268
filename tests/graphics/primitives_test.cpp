// The drawing primitives at 8, 16 and 24 bits: exact pixels of the edge
// cases, both clipping rules, the stretch, the flood fill and the alpha
// operations.
#include "graphics/primitives.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/window_handle.h"
#include "platform/headless/window.h"

namespace vantor::graphics {
namespace {

using Pixels = std::set<std::pair<int, int>>;

constexpr int kInk = 5;      // palette index drawn with
constexpr int kPaper = 0;    // palette index of a fresh screen's pixels (all 0)

// A screen of the depth with distinct colours for the indices used here;
// 16- and 24-bit screens get an alpha plane.
struct Screen {
  Screen(int depth, int width = 8, int height = 4) {
    EXPECT_TRUE(surface.create(nullptr, width, height, depth, true, DepthRule::Keep16));
    if (depth != 8) {
      EXPECT_TRUE(surface.allocateAlphaPlane());
    }
    // Entry 0 is left out because fresh pixels are 0 and must go on matching colour(kPaper). The
    // factors spread the rest: index 1 becomes (7, 3, 254) and index 5 becomes (35, 15, 250),
    // which stay different after rounding to 5-6-5.
    for (int i = 1; i < 256; ++i) surface.palette().setRGB(i, static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i));
  }
  // The raw pixel: index, 5-6-5 value, or 0xRRGGBB from the three bytes.
  uint32_t at(int x, int y) const {
    const uint8_t* p = surface.pixelAddress(x, y);
    switch (surface.depth()) {
      case 8: return p[0];
      case 16: return static_cast<uint32_t>(p[0] | p[1] << 8);
      default: return static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
    }
  }
  // Stores the low byte first, the inverse of at(): 0x112233 on a 24-bit screen becomes the bytes
  // 33, 22, 11. An 8-bit screen keeps only the low byte.
  void set(int x, int y, uint32_t value) {
    uint8_t* p = surface.pixelAddress(x, y);
    for (int k = 0; k < surface.bytesPerPixel(); ++k) p[k] = static_cast<uint8_t>(value >> (8 * k));
  }
  // What palette index i is in this screen's pixels.
  uint32_t colour(int i) {
    // Draws the index on a 1 x 1 screen of the same depth and reads it back, so expected values go
    // through the same rounding as the pixels under test. The palette is copied because tests
    // change entries after construction; a fresh probe would have the default colours.
    Screen probe(surface.depth(), 1, 1);
    for (int k = 0; k < 256; ++k) probe.surface.palette().setColour(k, surface.palette().getColour(k));
    fillBox(probe.surface, 0, 0, 0, 0, i);
    return probe.at(0, 0);
  }
  // Scans the whole surface, so a comparison with an expected set also catches stray pixels far
  // from the shape.
  Pixels pixelsOf(uint32_t value) const {
    Pixels out;
    for (int y = 0; y < surface.height(); ++y) {
      for (int x = 0; x < surface.width(); ++x) {
        if (at(x, y) == value) out.insert({x, y});
      }
    }
    return out;
  }
  ScreenSurface surface;
};

// The parameter is the depth in bits; tests build their own Screen from it, so nothing carries
// over between depths.
class EveryDepth : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Depths, EveryDepth, ::testing::Values(8, 16, 24));

// ---- lines and boxes -------------------------------------------------------

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  // Two sets are needed because the depths step differently. For (0,0)-(3,1) the fixed-point path
  // adds 85 per column, and 3 × 85 = 255 is still short of the 256 that makes a row; the pen path
  // moves to row 1 at column 2.
  Pixels fixedPoint;  // 8 and 16 bits
  Pixels pen;         // 24 bits
};

TEST_P(EveryDepth, LinesSetExactlyThesePixels) {
  const LineCase cases[] = {
      {"(0,0)-(3,1): 8.8 steps of 85 never reach row 1", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {"one point", 5, 2, 5, 2, {{5, 2}}, {{5, 2}}},
      {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"ends given backwards", 3, 1, 0, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
      {"left end off the screen", -2, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}},
      {"right end off the screen", 6, 3, 12, 3, {{6, 3}, {7, 3}}, {{6, 3}, {7, 3}}},
      {"above the screen", 1, -3, 1, 1, {{1, 0}, {1, 1}}, {{1, 0}, {1, 1}}},
      {"wholly off", -5, -5, -1, -2, {}, {}},
  };
  for (const LineCase& c : cases) {
    Screen s(GetParam());
    drawLine(s.surface, c.x1, c.y1, c.x2, c.y2, kInk);
    EXPECT_EQ(s.pixelsOf(s.colour(kInk)), GetParam() == 24 ? c.pen : c.fixedPoint) << c.name;
  }
}

TEST_P(EveryDepth, BoxOutlines) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    Pixels fixedPoint, pen;
  };
  const Pixels row = {{1, 1}, {2, 1}, {3, 1}, {4, 1}};
  // The centre (2, 1) is missing, so a filled box would fail. In the clipped case below, (0, 0) is
  // likewise the box's inside and stays unset.
  const Pixels ring = {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
  const Case cases[] = {
      // The pen path of a 24-bit screen has only zero-length segments.
      {"1 x 1", 2, 2, 2, 2, {{2, 2}}, {}},
      {"h = 1: a line of w pixels", 1, 1, 4, 1, row, row},
      {"3 x 3", 1, 0, 3, 2, ring, ring},
      {"partly off the screen", -1, -1, 1, 1, {{1, 0}, {0, 1}, {1, 1}}, {{1, 0}, {0, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    Screen s(GetParam());
    drawBox(s.surface, c.x1, c.y1, c.x2, c.y2, kInk);
    EXPECT_EQ(s.pixelsOf(s.colour(kInk)), GetParam() == 24 ? c.pen : c.fixedPoint) << c.name;
  }
}

// ---- fills -----------------------------------------------------------------

TEST_P(EveryDepth, FillBoxOrdersCornersAndClips) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    Pixels expected;
  };
  const Case cases[] = {
      {"1 x 1", 3, 2, 3, 2, {{3, 2}}},
      {"corners backwards", 2, 1, 1, 0, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
      {"off the right and bottom", 7, 3, 20, 20, {{7, 3}}},
      {"off the left", -3, 0, 0, 0, {{0, 0}}},
      {"wholly off", 8, 0, 9, 1, {}},
  };
  for (const Case& c : cases) {
    Screen s(GetParam());
    Rect ordered = fillBox(s.surface, c.x1, c.y1, c.x2, c.y2, kInk);
    EXPECT_EQ(s.pixelsOf(s.colour(kInk)), c.expected) << c.name;
    // The returned rectangle has its corners ordered but is not cut to the screen: for 7 to 20 its
    // width is 14, although one pixel is drawn.
    EXPECT_EQ(ordered.width(), std::abs(c.x2 - c.x1) + 1) << c.name;
  }
}

TEST_P(EveryDepth, CheckerboardCellsCountFromTheClippedCorner) {
  Screen s(GetParam());
  checkerFill(s.surface, 0, 0, 4, 2, 2, 1, kInk);
  EXPECT_EQ(s.pixelsOf(s.colour(kInk)), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
  Screen clipped(GetParam());
  // Three columns from -1 leave columns 0 and 1 visible. Counting cells from the unclipped corner
  // would colour column 1; counting after the clip colours column 0.
  checkerFill(clipped.surface, -1, 0, 3, 1, 1, 1, kInk);
  EXPECT_EQ(clipped.pixelsOf(clipped.colour(kInk)), (Pixels{{0, 0}})) << "cell 0 starts at the screen edge";
  Screen empty(GetParam());
  checkerFill(empty.surface, 0, 0, 4, 2, 0, 1, kInk);
  checkerFill(empty.surface, 0, 0, 4, 2, 1, 0, kInk);
  EXPECT_TRUE(empty.pixelsOf(empty.colour(kInk)).empty()) << "a cell of size 0 draws nothing";
}

TEST(Primitives, RemapTurnsARangeOfIndices) {
  Screen s(8);
  for (int x = 0; x < 8; ++x) s.set(x, 0, static_cast<uint32_t>(9 + x));  // 9 .. 16
  // The last three arguments are the new first index, the old first index and the count. Indices
  // 10 to 14 move by 90 to 100 to 104, while 9 and 15, just outside, stay.
  remapIndices(s.surface, 0, 0, 8, 1, 100, 10, 5);
  const uint32_t expected[] = {9, 100, 101, 102, 103, 104, 15, 16};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s.at(x, 0), expected[x]) << x;
  // A range that wraps past 255, and a rectangle beyond the screen.
  Screen wrap(8);
  wrap.set(0, 0, 254);
  wrap.set(1, 0, 255);
  wrap.set(2, 0, 0);
  remapIndices(wrap.surface, -4, 0, 100, 100, 1, 254, 3);
  EXPECT_EQ(wrap.at(0, 0), 254u) << "upper bound (254 + 2) & 0xFF = 0 is below the first";
  // Deeper screens are left alone.
  Screen deep(24);
  deep.set(0, 0, 10);
  remapIndices(deep.surface, 0, 0, 1, 1, 100, 10, 5);
  EXPECT_EQ(deep.at(0, 0), 10u);
}

TEST(Primitives, TintMovesEachChannelThroughTheBlendTable) {
  for (int depth : {16, 24}) {
    Screen s(depth, 2, 1);
    s.surface.palette().setRGB(7, 255, 0, 255);
    s.surface.palette().setRGB(8, 40, 200, 0);
    fillBox(s.surface, 0, 0, 1, 0, 8);
    // The 5 x 5 rectangle from column 1 is cut to the one pixel (1, 0). Only the low byte of the
    // amount counts, so the tint has weight 128 and the old pixel 255 - 128 = 127, the two rows
    // looked up in the blend table.
    tintRect(s.surface, 1, 0, 5, 5, 7, 0x180);  // amount's low byte, 0x80
    const BlendTable& t = s.surface.blendTable();
    int red = t.at(127, 40) + t.at(128, 255), green = t.at(127, 200) + t.at(128, 0), blue = t.at(127, 0) + t.at(128, 255);
    if (depth == 24) {
      EXPECT_EQ(s.at(1, 0), static_cast<uint32_t>(red << 16 | green << 8 | blue));
    } else {
      // Widened from 5-6-5 first: 40 → 41, 200 → 202.
      red = t.at(127, 41) + t.at(128, 255);
      // The 16-bit screen blends what its pixels can hold, not the palette's 8-bit colour: 200 is
      // stored as 50 of 63, which widens to about 202.
      green = t.at(127, 202) + t.at(128, 0);
      blue = t.at(128, 255);
      EXPECT_EQ(s.at(1, 0), static_cast<uint32_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3));
    }
    EXPECT_EQ(s.at(0, 0), s.colour(8)) << "outside the rectangle";
  }
  Screen eight(8, 2, 1);
  // An 8-bit pixel is an index with no channels to blend, so the tint must leave it at 0.
  tintRect(eight.surface, 0, 0, 2, 1, 7, 100);
  EXPECT_EQ(eight.at(0, 0), 0u);
}

// ---- copies ----------------------------------------------------------------

// Rows 0 to 3 of column 0 hold 1, 2, 3, 4 (as raw values).
void numberRows(Screen& s) {
  for (int y = 0; y < 4; ++y) s.set(0, y, static_cast<uint32_t>(y + 1));
}

TEST_P(EveryDepth, OverlappingCopiesCopyAsThroughAScratchCopy) {
  Screen down(GetParam());
  numberRows(down);
  // Arguments run destination, source, size. Copying rows top down would overwrite row 1 before it
  // is read and give 1, 1, 1, 1; this direction needs the bottom row first.
  copyRect(down.surface, 0, 1, 0, 0, 1, 3);  // source one row above the destination
  EXPECT_EQ((std::vector<uint32_t>{down.at(0, 0), down.at(0, 1), down.at(0, 2), down.at(0, 3)}),
            (std::vector<uint32_t>{1, 1, 2, 3}));
  Screen up(GetParam());
  numberRows(up);
  // The mirror case: going bottom up here would spread the 4 over the other rows.
  copyRect(up.surface, 0, 0, 0, 1, 1, 3);
  EXPECT_EQ((std::vector<uint32_t>{up.at(0, 0), up.at(0, 1), up.at(0, 2), up.at(0, 3)}),
            (std::vector<uint32_t>{2, 3, 4, 4}));
  Screen right(GetParam());
  for (int x = 0; x < 4; ++x) right.set(x, 0, static_cast<uint32_t>(x + 1));
  // The overlap now lies within one row, where a pixel-by-pixel copy from the left would repeat
  // the 1.
  copyRect(right.surface, 1, 0, 0, 0, 4, 1);
  EXPECT_EQ((std::vector<uint32_t>{right.at(0, 0), right.at(1, 0), right.at(2, 0), right.at(3, 0), right.at(4, 0)}),
            (std::vector<uint32_t>{1, 1, 2, 3, 4}));
}

TEST_P(EveryDepth, CopiesClipSourceAndDestinationTogether) {
  struct Case {
    const char* name;
    int dx, dy, sx, sy, w, h;
    Pixels expected;  // where the marked source pixel (1, 0) lands
  };
  // Cutting one side moves the other by the same amount. Source -2 with destination 4 becomes
  // source 0 with destination 6, so the mark at column 1 lands at 7. With destination -8 and width
  // 9, column 0 would need source column 9, past the 8-wide screen, so nothing is drawn.
  const Case cases[] = {
      {"negative source shifts the destination", 4, 0, -2, 0, 4, 1, {{7, 0}}},
      {"negative destination shifts the source", -1, 2, 0, 0, 3, 1, {{0, 2}}},
      {"cut at the right and bottom edges", 7, 3, 1, 0, 5, 5, {{7, 3}}},
      {"rejected: source beyond the right", 0, 1, 8, 0, 1, 1, {}},
      {"rejected: destination far left", -8, 1, 1, 0, 9, 1, {}},
      {"rejected: w < 1", 2, 2, 1, 0, 0, 1, {}},
  };
  for (const Case& c : cases) {
    Screen s(GetParam());
    s.set(1, 0, 9);
    copyRect(s.surface, c.dx, c.dy, c.sx, c.sy, c.w, c.h);
    Pixels landed = s.pixelsOf(9);
    // The mark itself stays at its source position and would otherwise count as a landed pixel.
    landed.erase({1, 0});
    EXPECT_EQ(landed, c.expected) << c.name;
  }
}

TEST_P(EveryDepth, KeyedCopyLeavesOutTheKeyColour) {
  Screen s(GetParam());
  s.surface.palette().setRGB(3, 10, 20, 30);
  fillBox(s.surface, 0, 0, 3, 0, 3);  // row 0: the key colour
  fillBox(s.surface, 1, 0, 1, 0, kInk);
  fillBox(s.surface, 0, 1, 3, 1, 9);  // row 1: the destination
  // The final 3 is the key as a palette index. Row 0 holds 3, 5, 3, 3, so only column 1 is copied
  // and the other destination pixels keep colour 9, also on deep screens where the key has to be
  // matched as a pixel value.
  keyedCopy(s.surface, 0, 1, 0, 0, 4, 1, 3);
  const uint32_t ink = s.colour(kInk), nine = s.colour(9);
  EXPECT_EQ((std::vector<uint32_t>{s.at(0, 1), s.at(1, 1), s.at(2, 1), s.at(3, 1)}),
            (std::vector<uint32_t>{nine, ink, nine, nine}));
}

// ---- stretch ---------------------------------------------------------------

std::vector<uint32_t> rowOf(const Screen& s, int y, int x0, int n) {
  std::vector<uint32_t> out;
  for (int x = x0; x < x0 + n; ++x) out.push_back(s.at(x, y));
  return out;
}

TEST_P(EveryDepth, StretchMirrorsAndScales) {
  struct Case {
    const char* name;
    int dw, sw, flags;
    std::vector<uint32_t> expected;
  };
  // Halving samples source columns 0 and 2, giving 1 and 3. Mirroring reverses those same samples
  // to 3, 1; it does not sample from the other end, which would give 4, 2.
  const Case cases[] = {
      {"equal sizes", 4, 4, 0, {1, 2, 3, 4}},
      {"mirror", 4, 4, kStretchMirror, {4, 3, 2, 1}},
      {"half width takes every second column", 2, 4, 0, {1, 3}},
      {"double width", 8, 4, 0, {1, 1, 2, 2, 3, 3, 4, 4}},
      {"mirrored half width", 2, 4, kStretchMirror, {3, 1}},
  };
  for (const Case& c : cases) {
    Screen s(GetParam(), 16, 4);
    for (int x = 0; x < 4; ++x) s.set(x, 0, static_cast<uint32_t>(x + 1));
    // The destination starts at column 8, row 2, clear of the source, so overlap plays no part in
    // these results.
    EXPECT_TRUE(stretchCopy(s.surface, 8, 2, c.dw, 1, 0, 0, c.sw, 1, c.flags)) << c.name;
    EXPECT_EQ(rowOf(s, 2, 8, c.dw), c.expected) << c.name;
  }
}

TEST_P(EveryDepth, StretchUpsideDownReadsTheLastSourceRowFirst) {
  Screen s(GetParam(), 8, 8);
  numberRows(s);
  // Plain stepping would read row 682 >> 8 = 2 for the first output row and give 3. The expected 4
  // fixes the rule that an upside-down stretch starts at the very last source row.
  ASSERT_TRUE(stretchCopy(s.surface, 4, 0, 1, 3, 0, 0, 1, 4, kStretchUpsideDown));
  // Step 4 × 256 / 3 = 341: rows j' 2, 1, 0 read 4 (the last row), 1 (341 >> 8) and 0.
  EXPECT_EQ((std::vector<uint32_t>{s.at(4, 0), s.at(4, 1), s.at(4, 2)}), (std::vector<uint32_t>{4, 2, 1}));
}

TEST_P(EveryDepth, StretchRejectsWhatCannotBeSeen) {
  struct Case {
    const char* name;
    int dx, dy, dw, dh, sx, sy, sw, sh;
  };
  const Case cases[] = {
      {"dw 0", 0, 0, 0, 1, 0, 0, 1, 1},          {"sh 0", 0, 0, 1, 1, 0, 0, 1, 0},
      {"source off the right", 0, 0, 1, 1, 8, 0, 1, 1}, {"destination off the bottom", 0, 4, 1, 1, 0, 0, 1, 1},
      {"source far left", 0, 0, 1, 1, -8, 0, 1, 1},
  };
  for (const Case& c : cases) {
    Screen s(GetParam());
    EXPECT_FALSE(stretchCopy(s.surface, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, 0)) << c.name;
  }
}

TEST_P(EveryDepth, ClippedFlippedStretchesStayOnTheScreen) {
  // Source cut at its left edge and mirrored, destination cut at every side:
  // whatever lands, nothing is read or written outside the screen.
  for (int flags = 0; flags < 4; ++flags) {
    Screen s(GetParam());
    numberRows(s);
    // The destination spans columns -3 to 16 and rows -2 to 6, past all four sides of the 8 x 4
    // screen. No pixels are compared, so a stray access would show as a crash or under a memory
    // checker.
    stretchCopy(s.surface, -3, -2, 20, 9, -4, -1, 9, 7, flags);
    stretchCopy(s.surface, 5, 1, 7, 7, -7, -3, 14, 6, flags);
    // Source and destination are the same full screen here, so flips also run with complete
    // overlap.
    stretchCopy(s.surface, 0, 0, 8, 4, 0, 0, 8, 4, flags);
  }
}

// ---- flood fill ------------------------------------------------------------

// The 4-connected region of '0' cells that holds (x, y), by breadth-first search.
Pixels regionOf(const std::vector<std::string>& rows, int x, int y) {
  Pixels region;
  std::vector<std::pair<int, int>> queue = {{x, y}};
  while (!queue.empty()) {
    // The pair is copied out before pop_back; a reference would dangle after it.
    auto [cx, cy] = queue.back();
    queue.pop_back();
    if (cy < 0 || cy >= static_cast<int>(rows.size()) || cx < 0 || cx >= static_cast<int>(rows[0].size())) continue;
    // The failed insert of a cell already in the region is what ends the search, since neighbours
    // are queued without checking. A seed on a wall yields an empty region.
    if (rows[static_cast<size_t>(cy)][static_cast<size_t>(cx)] != '0' || !region.insert({cx, cy}).second) continue;
    queue.insert(queue.end(), {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}});
  }
  return region;
}

TEST_P(EveryDepth, FloodFillTakesExactlyTheFourConnectedRegion) {
  // 0 = the seed's value, 1 = a wall. The region winds round the walls and
  // under an overhang; (7, 0) and (6, 3) touch it only diagonally.
  const std::vector<std::string> rows = {
      "00100010",
      "01101101",
      "00001000",
      "11110100",
  };
  // Seeds (0, 0) and (3, 2) lie in one 11-cell region, so the result must not depend on the
  // starting point. (7, 0) is a region of one cell, and (7, 3) belongs to the separate six-cell
  // region on the right.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{3, 2}, std::pair{7, 0}, std::pair{7, 3}}) {
    Screen s(GetParam());
    const uint32_t wall = s.colour(1);
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 8; ++i) s.set(i, j, rows[static_cast<size_t>(j)][static_cast<size_t>(i)] == '1' ? wall : s.colour(kPaper));
    }
    floodFill(s.surface, x, y, kInk);
    EXPECT_EQ(s.pixelsOf(s.colour(kInk)), regionOf(rows, x, y)) << "seed " << x << "," << y;
  }
}

TEST_P(EveryDepth, FloodFillOfTheSameColourChangesAndPresentsNothing) {
  platform::HeadlessWindow window;
  host::WindowHandle handle(window);
  platform::WindowParams params;
  params.clientWidth = 8;
  params.clientHeight = 4;
  ASSERT_TRUE(handle.create(params));
  Screen s(GetParam());
  fillBox(s.surface, 0, 0, 7, 3, kInk);  // not presented
  // The seed already has the fill colour. The window's frame is still black because the box was
  // drawn without a handle, so any present would change the pixel checked next.
  floodFill(s.surface, 2, 2, kInk, &handle);
  std::vector<uint32_t> frame;
  window.snapshot(frame);
  EXPECT_EQ(frame[2 * 8 + 2], 0u) << "nothing presented";
  EXPECT_EQ(s.pixelsOf(s.colour(kInk)).size(), 32u);
  floodFill(s.surface, 2, 2, 1, &handle);
  window.snapshot(frame);
  EXPECT_NE(frame[2 * 8 + 2], 0u) << "a fill presents the whole screen";
  floodFill(s.surface, 8, 0, kInk, &handle);  // seed off the screen: nothing
  EXPECT_TRUE(s.pixelsOf(s.colour(kInk)).empty());
}

TEST(Primitives, FloodFillOfALargeMazeEnds) {
  // Vertical stripes joined at alternate ends: a long path that pushes many spans.
  Screen s(8, 640, 400);
  for (int x = 1; x < 640; x += 2) {
    // Wall 1 opens at the top, wall 3 at the bottom, and so on. From (0, 399) the path climbs
    // column 0, crosses (1, 0), descends column 2 and ends at the gap (639, 399), after about
    // 128,000 pixels.
    bool gapAtTop = (x / 2) % 2 == 0;
    for (int y = 0; y < 400; ++y) {
      if ((gapAtTop && y == 0) || (!gapAtTop && y == 399)) continue;
      s.set(x, y, 1);
    }
  }
  floodFill(s.surface, 0, 399, kInk);
  EXPECT_EQ(s.at(638, 0), static_cast<uint32_t>(kInk));
  EXPECT_EQ(s.at(639, 399), static_cast<uint32_t>(kInk));
  EXPECT_EQ(s.at(1, 5), 1u);
}

// ---- alpha plane -----------------------------------------------------------

TEST(Primitives, AlphaCopyBlendsBySourceAlpha) {
  for (int depth : {16, 24}) {
    Screen s(depth, 4, 2);
    s.surface.palette().setRGB(7, 200, 100, 50);
    s.surface.palette().setRGB(8, 0, 255, 255);
    fillBox(s.surface, 0, 0, 2, 0, 7);
    fillBox(s.surface, 0, 1, 2, 1, 8);
    *s.surface.alphaAt(0, 0) = 0;
    *s.surface.alphaAt(1, 0) = 255;
    *s.surface.alphaAt(2, 0) = 100;
    // The three source pixels cover both ends and the middle: alpha 0 must keep the destination
    // exactly, 255 must give the source exactly, and 100 mixes them with weights 100 and 155,
    // which add up to 255.
    alphaCopy(s.surface, 0, 1, 0, 0, 3, 1);
    const BlendTable& t = s.surface.blendTable();
    EXPECT_EQ(s.at(0, 1), s.colour(8)) << depth;
    EXPECT_EQ(s.at(1, 1), s.colour(7)) << depth;
    // Channels of 7 and 8 as the pixels hold them.
    int r7 = 200, g7 = 100, b7 = 50, r8 = 0, g8 = 255, b8 = 255;
    if (depth == 16) {
      // Five bits hold 200 as 25 of 31, which widens to 206; 0 and 255 survive the round trip, so
      // colour 8 is unchanged.
      r7 = 206, g7 = 101, b7 = 49, g8 = 255, b8 = 255;  // widened from 5-6-5
    }
    int red = t.at(100, r7) + t.at(155, r8), green = t.at(100, g7) + t.at(155, g8), blue = t.at(100, b7) + t.at(155, b8);
    uint32_t expected = depth == 24 ? static_cast<uint32_t>(red << 16 | green << 8 | blue)
                                    : static_cast<uint32_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
    EXPECT_EQ(s.at(2, 1), expected) << depth;
  }
  Screen eight(8);
  eight.set(0, 0, 3);
  alphaCopy(eight.surface, 0, 1, 0, 0, 1, 1);
  EXPECT_EQ(eight.at(0, 1), 0u) << "an 8-bit screen has no alpha plane";
}

TEST(Primitives, AlphaThresholds) {
  Screen s(24, 4, 1);
  const uint8_t values[] = {0, 1, 200, 255};
  for (int x = 0; x < 4; ++x) *s.surface.alphaAt(x, 0) = values[x];
  // The limit is inclusive: with a limit of 0 only the value 0 is replaced, and 1 stays.
  alphaThreshold(s.surface, 0, 0, 4, 1, 0, 255, AlphaThresholdMode::AtMost);
  EXPECT_EQ(*s.surface.alphaAt(0, 0), 255) << "fully transparent becomes opaque";
  EXPECT_EQ(*s.surface.alphaAt(1, 0), 1);
  // Five columns from -2 reach columns 0 to 2. Column 0 holds the 255 set by the first call, so it
  // becomes 7 too, as does column 2, whose 200 equals the limit.
  alphaThreshold(s.surface, -2, 0, 5, 9, 200, 7, AlphaThresholdMode::AtLeast);
  EXPECT_EQ(*s.surface.alphaAt(0, 0), 7);
  EXPECT_EQ(*s.surface.alphaAt(1, 0), 1);
  EXPECT_EQ(*s.surface.alphaAt(2, 0), 7);
  EXPECT_EQ(*s.surface.alphaAt(3, 0), 255) << "clipped off by the rectangle";
  Screen eight(8);
  alphaThreshold(eight.surface, 0, 0, 8, 4, 0, 255, AlphaThresholdMode::AtMost);  // no plane: nothing
  EXPECT_FALSE(alphaValueAt(eight.surface, 0, 0).has_value());
  EXPECT_EQ(alphaValueAt(s.surface, 2, 0), std::optional<uint8_t>(7));
  // Column 4 is one past the plane; outside it the answer is an empty optional, not an alpha of 0.
  EXPECT_FALSE(alphaValueAt(s.surface, 4, 0).has_value());
  EXPECT_FALSE(alphaValueAt(s.surface, -1, 0).has_value());
}

TEST(Primitives, AlphaMovesBetweenPlaneAndPixels) {
  Screen sixteen(16, 4, 2);
  *sixteen.surface.alphaAt(0, 0) = 0xAB;
  // Arguments are source, size, destination and a byte selector. On 16-bit pixels 2 picks the high
  // byte, so 0xAB becomes 0xAB00; the 0 in the next call picks the low byte.
  moveAlpha(sixteen.surface, AlphaMove::PlaneToPixels16, 0, 0, 1, 1, 1, 1, 2);
  moveAlpha(sixteen.surface, AlphaMove::PlaneToPixels16, 0, 0, 1, 1, 2, 1, 0);
  EXPECT_EQ(sixteen.at(1, 1), 0xAB00u);
  EXPECT_EQ(sixteen.at(2, 1), 0x00ABu);
  sixteen.set(3, 0, 0x1234);
  // Reading back uses the same selector: 0x1234 gives 0x12 for 2 and 0x34 for 1.
  moveAlpha(sixteen.surface, AlphaMove::PixelsToPlane16, 3, 0, 1, 1, 0, 1, 2);
  moveAlpha(sixteen.surface, AlphaMove::PixelsToPlane16, 3, 0, 1, 1, 1, 1, 1);
  EXPECT_EQ(*sixteen.surface.alphaAt(0, 1), 0x12);
  EXPECT_EQ(*sixteen.surface.alphaAt(1, 1), 0x34);
  moveAlpha(sixteen.surface, AlphaMove::PlaneToChannel24, 0, 0, 1, 1, 3, 1, 2);
  EXPECT_EQ(sixteen.at(3, 1), 0u) << "a 24-bit move on a 16-bit screen does nothing";

  Screen deep(24, 4, 2);
  *deep.surface.alphaAt(0, 0) = 0x5A;
  // The loop value serves as both destination column and channel selector, so the three results
  // land in separate pixels.
  for (int m : {3, 2, 1}) moveAlpha(deep.surface, AlphaMove::PlaneToChannel24, 0, 0, 1, 1, m, 1, m);
  EXPECT_EQ(deep.at(3, 1), 0x00005Au) << "m 3: blue";
  EXPECT_EQ(deep.at(2, 1), 0x005A00u) << "m 2: green";
  EXPECT_EQ(deep.at(1, 1), 0x5A0000u) << "otherwise red";
  deep.set(0, 1, 0x112233);
  moveAlpha(deep.surface, AlphaMove::ChannelToPlane24, 0, 1, 1, 1, 1, 0, 3);
  moveAlpha(deep.surface, AlphaMove::ChannelToPlane24, 0, 1, 1, 1, 2, 0, 0);
  EXPECT_EQ(*deep.surface.alphaAt(1, 0), 0x33);
  EXPECT_EQ(*deep.surface.alphaAt(2, 0), 0x11);
  // Column 3 is the last of the plane and row 1 the last of the pixels, so 5 x 5 shrinks to one
  // pixel on both counts. It carries the blue byte 0x33.
  moveAlpha(deep.surface, AlphaMove::ChannelToPlane24, 0, 1, 5, 5, 3, 0, 3);  // clipped to one column
  EXPECT_EQ(*deep.surface.alphaAt(3, 0), 0x33);
}

}  // namespace
}  // namespace vantor::graphics
