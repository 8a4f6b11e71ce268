/*
 * Checks how a Surface lays out its pixels, which creation requests it accepts, and how rectangles
 * are copied between two surfaces. Tests call create before they use pixels, and pass a null
 * window since nothing here is presented. Where a GraphicsContext appears, it shows how the depth
 * rule reaches the screen it owns and which helper surfaces come with it.
 */
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include "graphics/graphics_context.h"

namespace vantor::graphics {
namespace {

TEST(SurfaceTest, PitchAndBytesPerPixelFollowTheDepth) {
  struct Case {
    int width, depth, bytesPerPixel, pitch;
  };
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and become 12, and
  // 33 pixels of 1 bit take 5 bytes and become 8. At depth 1 bytesPerPixel is 0, so it can't be
  // used to step through pixels.
  for (Case c : {Case{3, 24, 3, 12}, Case{4, 24, 3, 12}, Case{640, 8, 1, 640}, Case{10, 1, 0, 4}, Case{33, 1, 0, 8},
                 Case{3, 16, 2, 8}, Case{5, 8, 1, 8}}) {
    Surface surface;
    ASSERT_TRUE(surface.create(nullptr, c.width, 2, c.depth, false, DepthRule::Keep16));
    EXPECT_EQ(surface.depth(), c.depth);
    EXPECT_EQ(surface.bytesPerPixel(), c.bytesPerPixel) << c.width << "@" << c.depth;
    EXPECT_EQ(surface.pitch(), c.pitch) << c.width << "@" << c.depth;
    EXPECT_EQ(surface.pitchInWords(), c.pitch / 2);
    EXPECT_EQ(surface.row(1) - surface.row(0), c.pitch);
    EXPECT_EQ(surface.visibleRect().right, c.width);
    EXPECT_EQ(surface.visibleRect().bottom, 2);
  }
}

TEST(SurfaceTest, PixelAddressesAreTopDown) {
  Surface surface;
  ASSERT_TRUE(surface.create(nullptr, 3, 2, 24, false));
  uint8_t* p = surface.pixelAddress(2, 1);
  // Row 1 starts after one padded row of 12 bytes, and x = 2 adds 2 × 3 bytes.
  EXPECT_EQ(p - surface.pixels(), 12 + 6);
  p[0] = 0x11;  // blue
  p[1] = 0x22;
  p[2] = 0x33;  // red
  EXPECT_EQ(surface.xrgbAt(2, 1), 0x332211u);
}

TEST(SurfaceTest, TheDepthRuleDecidesWhatSixteenBitsBecome) {
  Surface promoted;
  ASSERT_TRUE(promoted.create(nullptr, 8, 8, 16, false, DepthRule::Promote16To24));
  EXPECT_EQ(promoted.depth(), 24);
  EXPECT_EQ(promoted.bytesPerPixel(), 3);
  Surface kept;
  ASSERT_TRUE(kept.create(nullptr, 8, 8, 16, false, DepthRule::Keep16));
  EXPECT_EQ(kept.depth(), 16);

  GraphicsContext context;
  ASSERT_TRUE(context.create(nullptr, 8, 8, 16, DepthRule::Promote16To24));
  EXPECT_EQ(context.screen().depth(), 24);
  EXPECT_TRUE(context.screen().hasAlphaPlane());
  GraphicsContext eight;
  ASSERT_TRUE(eight.create(nullptr, 8, 8, 8, DepthRule::Promote16To24));
  EXPECT_FALSE(eight.screen().hasAlphaPlane());
  // The glyph surface has its own format, 1 bit deep and 256 wide, whatever the 8 by 8 screen
  // asked for here.
  EXPECT_EQ(eight.glyphSurface().depth(), 1);
  EXPECT_EQ(eight.glyphSurface().width(), 256);
}

TEST(SurfaceTest, CreateRefusesBadRequestsAndASecondCreation) {
  for (auto [w, h, depth] : {std::tuple{8, 8, 4}, std::tuple{8, 8, 32}, std::tuple{0, 8, 8}, std::tuple{8, -1, 8},
                             std::tuple{Surface::kMaxSide + 1, 8, 8}}) {
    Surface surface;
    EXPECT_FALSE(surface.create(nullptr, w, h, depth, false)) << w << "x" << h << "@" << depth;
  }
  Surface surface;
  ASSERT_TRUE(surface.create(nullptr, 8, 8, 8, false));
  // A created surface can't be resized by calling create again, even with a valid size.
  EXPECT_FALSE(surface.create(nullptr, 4, 4, 8, false));
}

TEST(SurfaceTest, CopyRectCutsAtBothSurfaces) {
  Surface screen;
  Surface copy;
  ASSERT_TRUE(screen.create(nullptr, 8, 8, 8, false));
  ASSERT_TRUE(copy.create(nullptr, 4, 4, 8, false));
  for (int y = 0; y < 8; ++y) {
    // Each pixel holds y * 8 + x, so a copied value tells where it came from.
    for (int x = 0; x < 8; ++x) *screen.pixelAddress(x, y) = static_cast<uint8_t>(y * 8 + x);
  }
  // Negative source coordinates become 0.
  ASSERT_TRUE(screen.copyRectTo(copy, -3, 2, 2, 2, 1, 1));
  // The source starts at (0, 2), value 16. The width stays 2 despite the moved x, so (2, 2)
  // receives source (1, 3), which is 25.
  EXPECT_EQ(*copy.pixelAddress(1, 1), 16);
  EXPECT_EQ(*copy.pixelAddress(2, 2), 25);
  EXPECT_EQ(*copy.pixelAddress(0, 0), 0);
  // Larger than the destination: cut, nothing written outside it.
  EXPECT_TRUE(copy.copyRectFrom(screen, 0, 0, 8, 8, 2, 2));
  // Only 2 by 2 pixels fit from (2, 2), so the last one is source (1, 1), value 9.
  EXPECT_EQ(*copy.pixelAddress(3, 3), 9);
  // A negative destination is refused, unlike a negative source.
  EXPECT_FALSE(screen.copyRectTo(copy, 0, 0, 2, 2, -1, 0));
  Surface deep;
  ASSERT_TRUE(deep.create(nullptr, 4, 4, 24, false));
  // Copying doesn't convert between depths.
  EXPECT_FALSE(screen.copyRectTo(deep, 0, 0, 2, 2, 0, 0));
  Surface unmade;
  EXPECT_FALSE(screen.copyRectTo(unmade, 0, 0, 2, 2, 0, 0));
}

}  // namespace
}  // namespace vantor::graphics
