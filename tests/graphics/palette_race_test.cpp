// The window repaints (an expose while the main thread polls) while a real
// fade thread steps the palette. The ThreadSanitizer build runs this test
// (label `tsan`); in the other builds it checks the outcome only.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/graphics_context.h"
#include "host/window_handle.h"
#include "platform/headless/window.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/thread_sync.h"

namespace vantor::graphics {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

struct RealTimeScreen {
  explicit RealTimeScreen(int depth) {
    platform::WindowParams params;
    params.clientWidth = kWidth;
    params.clientHeight = kHeight;
    created = handle.create(params) && context.create(&handle, kWidth, kHeight, depth, DepthRule::Keep16);
    if (!created) return;
    context.screen().setVisibleRect({0, 0, kWidth, kHeight});
    context.palette().setAllowAllEntries(true);
  }
  // Paints as an expose would until the fade has ended; the number of paints.
  int repaintUntilFaded() {
    int paints = 0;
    while (!context.fader().fadeFinished()) {
      context.paint();
      ++paints;
    }
    return paints;
  }

  platform::RealClock clock;
  platform::ThreadSync sync;
  platform::HeadlessWindow window;
  host::WindowHandle handle{window};
  GraphicsContext context;
  bool created = false;
};

TEST(PaletteRaceTest, RepaintingDuringAPaletteFadeOutAndIn) {
  RealTimeScreen screen(8);
  ASSERT_TRUE(screen.created);
  for (int y = 0; y < kHeight; ++y) std::fill_n(screen.context.screen().row(y), kWidth, uint8_t{20});
  screen.context.palette().setRGB(20, 200, 100, 50);
  screen.context.present();

  ASSERT_EQ(screen.context.fader().startFade(screen.sync, screen.clock, &screen.handle, FadeKind::OutToBlack, 120),
            FadeStart::Started);
  EXPECT_GT(screen.repaintUntilFaded(), 0);
  EXPECT_EQ(screen.context.palette().liveColours()[20], 0u);

  ASSERT_EQ(screen.context.fader().startFade(screen.sync, screen.clock, &screen.handle, FadeKind::InFromBlack, 120),
            FadeStart::Started);
  EXPECT_GT(screen.repaintUntilFaded(), 0);
  EXPECT_EQ(screen.context.palette().liveColours()[20], 0xC86432u);  // 0x00RRGGBB
  screen.context.paint();
  std::vector<uint32_t> pixels;
  screen.window.snapshot(pixels);
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pixels[0], 0xC86432u);  // the window shows the colour again
}

}  // namespace
}  // namespace vantor::graphics
