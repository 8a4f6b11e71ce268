/*
 * Checks box filling on 8, 16 and 24-bit surfaces, and a table of numbered areas given by corner
 * and size.
 */
#include "graphics/picture_areas.h"

#include <gtest/gtest.h>

namespace vantor::graphics {
namespace {

// Both corners are inside the box, while right and bottom lie one past it: 5 + 1 = 6 and 2 + 1 =
// 3. The returned box keeps its -3; only the drawing is clipped.
TEST(FillBox, CornersInAnyOrderClippedToTheScreen) {
  ScreenSurface screen;
  ASSERT_TRUE(screen.create(nullptr, 8, 4, 8, true, DepthRule::Keep16));
  Rect box = fillBox(screen, 5, 2, -3, 1, 9);
  EXPECT_EQ(box.left, -3);
  EXPECT_EQ(box.right, 6);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.bottom, 3);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(*screen.pixelAddress(x, y), (y >= 1 && y <= 2 && x <= 5) ? 9 : 0);
  }
}

TEST(FillBox, DeepScreensTakeThePaletteColour) {
  for (int depth : {16, 24}) {
    ScreenSurface screen;
    ASSERT_TRUE(screen.create(nullptr, 4, 4, depth, true, DepthRule::Keep16));
    screen.palette().setRGB(3, 255, 0, 8);
    fillBox(screen, 1, 1, 1, 1, 3);
    const uint8_t* p = screen.pixelAddress(1, 1);
    if (depth == 16) {
      // Red 255 becomes 31 << 11 = 0xF800 and blue 8 becomes 8 >> 3 = 1.
      EXPECT_EQ(p[0] | p[1] << 8, 0xF801);
    } else {
      EXPECT_EQ(p[0], 8);
      EXPECT_EQ(p[2], 255);
    }
    EXPECT_EQ(screen.pixelAddress(2, 1)[0], 0);
  }
}

TEST(AreaTable, SetAndIgnoreOutOfRange) {
  AreaTable areas;
  areas.set(5, 7, 10, 20, 3, 4);
  // The last column is inside: 10 + 3 - 1.
  EXPECT_EQ(areas.area(5).x2, 12);
  EXPECT_EQ(areas.area(5).y2, 23);
  EXPECT_EQ(areas.area(5).colour, 7);
  EXPECT_TRUE(areas.area(5).defined);
  areas.set(100, 1, 0, 0, 1, 1);  // ignored
  areas.fill(100, nullptr);
  areas.fill(5, nullptr);
  EXPECT_FALSE(areas.area(6).defined);
}

}  // namespace
}  // namespace vantor::graphics
