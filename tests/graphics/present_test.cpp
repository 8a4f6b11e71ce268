// Presenting into the headless window's frame: conversions per depth,
// clipping, the try-lock, pattern raster operations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "graphics/graphics_context.h"
#include "host/window_handle.h"
#include "platform/headless/window.h"

namespace vantor::graphics {
namespace {

class PresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::WindowParams params;
    params.clientWidth = 8;
    params.clientHeight = 4;
    ASSERT_TRUE(handle_.create(params));
  }
  uint32_t frameAt(int x, int y) {
    std::vector<uint32_t> pixels;
    platform::Size size = window_.snapshot(pixels);
    return pixels[static_cast<size_t>(y * size.width + x)];
  }

  platform::HeadlessWindow window_;
  host::WindowHandle handle_{window_};
};

TEST_F(PresentTest, EightBitPixelsGoThroughTheLivePalette) {
  Surface surface;
  ASSERT_TRUE(surface.create(&handle_, 8, 4, 8, true));
  surface.palette().setColour(7, 0x332211);  // 0x00BBGGRR
  *surface.pixelAddress(3, 2) = 7;
  *surface.pixelAddress(4, 2) = 255;
  ASSERT_TRUE(surface.present(&handle_));
  EXPECT_FALSE(surface.palette().pending());
  EXPECT_EQ(frameAt(3, 2), 0x112233u);
  EXPECT_EQ(frameAt(4, 2), 0xFFFFFFu);
  EXPECT_EQ(frameAt(0, 0), 0u);
}

TEST_F(PresentTest, SixteenAndTwentyFourBitPixelsWiden) {
  Surface sixteen;
  ASSERT_TRUE(sixteen.create(&handle_, 8, 4, 16, false, DepthRule::Keep16));
  struct Case {
    uint16_t value;
    uint32_t xrgb;
  };
  const Case cases[] = {{0xF800, 0xFF0000}, {0x07E0, 0x00FF00}, {0x001F, 0x0000FF}, {0x0821, 0x080408},
                        {0xFFFF, 0xFFFFFF}, {0x8410, 0x848284}};
  for (int i = 0; i < 6; ++i) {
    uint8_t* p = sixteen.pixelAddress(i, 1);
    p[0] = static_cast<uint8_t>(cases[i].value);
    p[1] = static_cast<uint8_t>(cases[i].value >> 8);
  }
  ASSERT_TRUE(sixteen.present(&handle_));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(frameAt(i, 1), cases[i].xrgb) << std::hex << cases[i].value;

  Surface deep;
  ASSERT_TRUE(deep.create(&handle_, 8, 4, 24, false));
  uint8_t* p = deep.pixelAddress(7, 3);
  p[0] = 1;
  p[1] = 2;
  p[2] = 3;
  ASSERT_TRUE(deep.presentRect(&handle_, 7, 3, 1, 1));
  EXPECT_EQ(frameAt(7, 3), 0x030201u);
}

TEST_F(PresentTest, RectanglesAreClippedToTheVisibleRectangle) {
  Surface surface;
  ASSERT_TRUE(surface.create(&handle_, 16, 8, 24, false));
  surface.setVisibleRect({4, 2, 12, 6});
  for (int x = 0; x < 16; ++x) surface.pixelAddress(x, 3)[0] = static_cast<uint8_t>(x + 1);
  // Wholly left of the visible rectangle.
  EXPECT_FALSE(surface.presentRect(&handle_, 0, 0, 4, 8));
  EXPECT_EQ(frameAt(0, 1), 0u);
  // Over its left edge: cut there, landing at the display origin's x.
  ASSERT_TRUE(surface.presentRect(&handle_, 2, 3, 4, 1));
  EXPECT_EQ(frameAt(0, 1), 5u);
  EXPECT_EQ(frameAt(1, 1), 6u);
  EXPECT_EQ(frameAt(2, 1), 0u);
  surface.setUpdatesEnabled(false);
  EXPECT_FALSE(surface.present(&handle_));
  surface.setUpdatesEnabled(true);
  surface.setShown(false);
  EXPECT_FALSE(surface.present(&handle_));
  EXPECT_FALSE(surface.present(nullptr));
}

// A picture's header may place it anywhere in the 32-bit range; the sums of
// corner and size must not overflow on the way to the clip.
TEST_F(PresentTest, RectanglesAtTheEndsOfTheIntRangeArePresentedOrRefused) {
  Surface surface;
  ASSERT_TRUE(surface.create(&handle_, 16, 8, 24, false));
  constexpr int64_t kMax = INT32_MAX, kMin = INT32_MIN;
  EXPECT_FALSE(surface.presentRect(&handle_, kMax, 0, 160, 40));
  EXPECT_FALSE(surface.presentRect(&handle_, 0, kMax, kMax, kMax));
  EXPECT_FALSE(surface.presentRect(&handle_, kMin, kMin, 160, 40));
  EXPECT_FALSE(surface.presentRect(&handle_, kMin, kMin, kMax, kMax));  // ends at -1, -1
  EXPECT_TRUE(surface.presentRect(&handle_, -5, -5, kMax, kMax));
}

TEST_F(PresentTest, APresentFindingTheFrameLentSkips) {
  Surface surface;
  ASSERT_TRUE(surface.create(&handle_, 8, 4, 8, true));
  platform::Frame* held = handle_.borrowDC();
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(surface.present(&handle_));
  handle_.returnDC(held);
  EXPECT_TRUE(surface.present(&handle_));
}

TEST_F(PresentTest, TwoThreadsPresentWithoutBlocking) {
  GraphicsContext context;
  ASSERT_TRUE(context.create(&handle_, 8, 4, 24, DepthRule::Promote16To24));
  std::atomic<bool> go{false};
  std::atomic<int> done{0};
  std::thread other([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < 2000; ++i) done += context.presentRect(0, 0, 8, 4) ? 1 : 0;
  });
  go = true;
  int mine = 0;
  for (int i = 0; i < 2000; ++i) mine += context.present() ? 1 : 0;
  other.join();
  EXPECT_GT(mine + done, 0);
  EXPECT_LE(mine + done, 4000);
}

TEST_F(PresentTest, PatternOperationsCombineTheBrushWithTheSource) {
  Surface surface;
  ASSERT_TRUE(surface.create(&handle_, 8, 4, 24, false));
  for (int x = 0; x < 8; ++x) {
    uint8_t* p = surface.pixelAddress(x, 0);
    p[0] = p[1] = p[2] = 0x80;
  }
  PatternBrush brush;
  brush.rows[0] = 0xAA;  // white, black, white, …
  ASSERT_TRUE(surface.presentWithBrush(&handle_, brush, RasterOp::PatternAndSource));
  EXPECT_EQ(frameAt(0, 0), 0x808080u);
  EXPECT_EQ(frameAt(1, 0), 0u);
  ASSERT_TRUE(surface.presentWithBrush(&handle_, brush, RasterOp::PatternOrSource));
  EXPECT_EQ(frameAt(0, 0), 0xFFFFFFu);
  EXPECT_EQ(frameAt(1, 0), 0x808080u);
  EXPECT_EQ(frameAt(1, 1), 0u);  // row 1 of the brush is all black
}

// Flat rows and rows repeating the one above take shortcuts; the frame
// must hold what converting every pixel gives, with and without a brush,
// for an area that starts inside the surface.
TEST_F(PresentTest, FlatAndRepeatedRowsPresentAsEveryPixelWould) {
  for (const int depth : {8, 16, 24}) {
    Surface surface;
    ASSERT_TRUE(surface.create(&handle_, 8, 4, depth, true, DepthRule::Keep16));
    surface.palette().setColour(3, 0x102030);
    surface.palette().setColour(9, 0x405060);
    const int bytes = depth / 8;
    // Row 0 flat, row 1 the same, row 2 varied, row 3 the same as row 2
    // from column 2 on (the part presented below).
    for (int x = 0; x < 8; ++x) {
      for (int b = 0; b < bytes; ++b) {
        surface.pixelAddress(x, 0)[b] = 3;
        surface.pixelAddress(x, 1)[b] = 3;
        surface.pixelAddress(x, 2)[b] = static_cast<uint8_t>(x % 2 == 0 ? 9 : 3 + b);
        surface.pixelAddress(x, 3)[b] = x < 2 ? 0 : surface.pixelAddress(x, 2)[b];
      }
    }
    PatternBrush brush;
    brush.rows = {0xF0, 0x0F, 0xAA, 0x55, 0xFF, 0, 0xFF, 0};
    for (const bool withBrush : {false, true}) {
      surface.setVisibleRect({0, 0, 8, 4});
      ASSERT_TRUE(surface.present(&handle_));  // a frame to overwrite
      surface.setVisibleRect({2, 0, 8, 4});
      if (withBrush) ASSERT_TRUE(surface.presentWithBrush(&handle_, brush, RasterOp::PatternAndSource));
      else ASSERT_TRUE(surface.present(&handle_));
      for (int y = 0; y < 4; ++y) {
        for (int x = 2; x < 8; ++x) {
          const int clientX = x - 2;
          uint32_t expected = surface.xrgbAt(x, y);
          if (withBrush && ((brush.rows[static_cast<size_t>(y)] >> (7 - (clientX & 7))) & 1) == 0) expected = 0;
          EXPECT_EQ(frameAt(clientX, y), expected) << "depth " << depth << " brush " << withBrush << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vantor::graphics
