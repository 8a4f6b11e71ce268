// Transition effects under the virtual clock: every effect's final state
// at each depth, the step schedules, cancellation, the immediate effects
// and the background store.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/graphics_context.h"
#include "graphics/transition_pixels.h"
#include "host/window_handle.h"
#include "platform/headless/clock.h"
#include "platform/headless/window.h"

namespace vantor::graphics {
namespace {

// Runs the transition player on a headless window and judges it by the pixels left on the screen.
// A test paints a source rectangle, starts an effect by table and number towards another rectangle
// of the same screen, then sleeps to a chosen tick or waits for the end. The player and the tests
// share one virtual clock, so a sleep is what moves an effect on and the timings are exact. A
// start answers Started for an effect that needs time, Done for one complete on return, and
// Nothing when no effect was begun.
constexpr int kWidth = 160;
constexpr int kHeight = 100;

class TransitionTest : public ::testing::Test {
 protected:
  // Must run before a test touches the screen or the player. A failed ASSERT here returns only
  // from this helper, not from the test that called it.
  void create(int depth, int width = kWidth, int height = kHeight) {
    platform::WindowParams params;
    params.clientWidth = width;
    params.clientHeight = height;
    ASSERT_TRUE(handle_.create(params));
    ASSERT_TRUE(context_.create(&handle_, width, height, depth, DepthRule::Keep16));
    context_.screen().setVisibleRect({0, 0, width, height});
  }
  ScreenSurface& screen() { return context_.screen(); }
  TransitionPlayer& player() { return context_.transitions(); }
  // Every byte of the rectangle gets a value from its position.
  void paint(int x, int y, int w, int h, int seed) {
    const int bpp = screen().bytesPerPixel();
    for (int row = 0; row < h; ++row) {
      uint8_t* p = screen().pixelAddress(x, y + row);
      // The sum wraps at 256: seed 1, row 2, byte 4 gives 1 + 14 + 12 = 27. Neighbouring bytes and
      // rows differ, so a shifted copy does not pass for the right one.
      for (int i = 0; i < w * bpp; ++i) p[i] = static_cast<uint8_t>(seed + row * 7 + i * 3);
    }
  }
  bool sameRect(int ax, int ay, int bx, int by, int w, int h) {
    // Bytes, not pixels: 51 pixels are 51 bytes at depth 8 and 153 at depth 24.
    const auto bytes = static_cast<size_t>(w * screen().bytesPerPixel());
    for (int row = 0; row < h; ++row) {
      if (std::memcmp(screen().pixelAddress(ax, ay + row), screen().pixelAddress(bx, by + row), bytes) != 0) return false;
    }
    return true;
  }
  EffectStart start(EffectTable table, int number, EffectParams params) {
    // Both clock arguments are the same virtual clock, so the effect cannot run ahead of the
    // test's own sleeps.
    return player().startEffect(clock_, clock_, &handle_, table, number, params);
  }
  // Lets the clock run until the effect has ended; the ticks it took (the
  // waiting side looks once a millisecond, so up to 1 ms more).
  uint32_t finish(uint32_t begin) {
    while (!player().effectFinished()) clock_.sleep(1);
    // `begin` must be read before the effect starts. The unsigned difference stays right when the
    // tick counter wraps.
    return clock_.ticks() - begin;
  }
  static void expectTook(uint32_t took, uint32_t ms) {
    EXPECT_GE(took, ms);
    EXPECT_LE(took, ms + 1);
  }
  void sleepUntil(uint32_t tick) {
    const uint32_t now = clock_.ticks();
    // The signed difference keeps the order right across a wrap: from 0xFFFFFFF0 to 0x10 it is
    // -32, so the sleep is 32 ms. A tick already reached or passed gives no sleep.
    if (static_cast<int32_t>(now - tick) < 0) clock_.sleep(tick - now);
  }
  // The source corner comes first, then the size, then the destination corner. The key and level
  // keep the defaults of EffectParams; tests that need them set them on the result.
  static EffectParams rect(int sx, int sy, int w, int h, int dx, int dy, uint16_t t = 0) {
    EffectParams p;
    p.sx = sx;
    p.sy = sy;
    p.w = w;
    p.h = h;
    p.dx = dx;
    p.dy = dy;
    p.stepTime = t;
    return p;
  }

  platform::VirtualClock clock_;
  platform::HeadlessWindow window_;
  // The order of these members matters: the handle is built from the window, and the context
  // receives the handle's address in create(), so the context is destroyed first and the window
  // after both.
  host::WindowHandle handle_{window_};
  GraphicsContext context_;
};

// Source at (0, 0), destination at (80, 40), 51 × 37: odd sizes reach
// every edge case of the strips and rings.
constexpr int kW = 51;
constexpr int kH = 37;

// One depth and the effect numbers to try at it, `first` and `last` both included.
struct FinalCase {
  int depth;
  int first;
  int last;
};

class EffectFinalStateTest : public TransitionTest, public ::testing::WithParamInterface<FinalCase> {};

TEST_P(EffectFinalStateTest, EveryOpaqueEffectEndsWithTheSourceInPlace) {
  const FinalCase c = GetParam();
  create(c.depth);
  for (int effect = c.first; effect <= c.last; ++effect) {
    paint(0, 0, kW, kH, effect);
    // The two seeds lie 100 apart, so before the start each destination byte differs from its
    // source byte and an effect that draws nothing cannot pass as a full copy. Repainting also
    // removes the result of the effect before.
    paint(80, 40, kW, kH, 100 + effect);
    const uint32_t begin = clock_.ticks();
    ASSERT_EQ(start(EffectTable::Opaque, effect, rect(0, 0, kW, kH, 80, 40)), EffectStart::Started) << effect;
    finish(begin);
    // At 16 bits these two effects do not end on the source: 29 leaves zero in the bytes looked at
    // in two opposite corners, and 30 leaves 0xFFFF in the last pixel.
    if (c.depth == 16 && effect == 29) {
      EXPECT_EQ(screen().pixelAddress(80, 40)[0], 0);
      EXPECT_EQ(screen().pixelAddress(80 + kW - 1, 40 + kH - 1)[1], 0);
    } else if (c.depth == 16 && effect == 30) {
      EXPECT_EQ(loadPixel16(screen().pixelAddress(80 + kW - 1, 40 + kH - 1)), 0xFFFF);
    } else if (c.depth != 16 && effect >= 27) {
      // Effects from 27 on still answer Started at 8 and 24 bits, but the source must not appear.
      // The check relies on the destination having been painted with its own seed.
      EXPECT_FALSE(sameRect(0, 0, 80, 40, kW, kH)) << "effect " << effect << " drew at depth " << c.depth;
    } else {
      EXPECT_TRUE(sameRect(0, 0, 80, 40, kW, kH)) << "effect " << effect << " at depth " << c.depth;
    }
    // Nothing outside the destination changes.
    EXPECT_EQ(screen().pixelAddress(79, 40)[0], 0);
    EXPECT_EQ(screen().pixelAddress(80, 39)[0], 0);
    EXPECT_EQ(screen().pixelAddress(80 + kW, 40 + kH - 1)[0], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, EffectFinalStateTest,
                         ::testing::Values(FinalCase{8, 1, 32}, FinalCase{16, 1, 32}, FinalCase{24, 1, 32}));

TEST_F(TransitionTest, EveryKeyedEffectLeavesTheKeyColourUncopied) {
  create(8);
  for (int effect = 1; effect <= 4; ++effect) {
    paint(0, 0, kW, kH, effect);
    *screen().pixelAddress(5, 5) = 0xEE;
    // The key pixel at source (5, 5) lands on (85, 45). Filling that row with 0x11 first gives the
    // skipped pixel a known value and clears what the previous effect drew there.
    std::memset(screen().pixelAddress(80, 45), 0x11, kW);
    EffectParams p = rect(0, 0, kW, kH, 80, 40);
    p.key = 0xEE;
    const uint32_t begin = clock_.ticks();
    ASSERT_EQ(start(EffectTable::Transparent, effect, p), EffectStart::Started);
    finish(begin);
    EXPECT_EQ(*screen().pixelAddress(85, 45), 0x11) << effect;
    // Source (6, 5) holds effect + 35 + 18, so 54 for effect 1: neither the key nor the 0x11
    // beneath, which proves that the neighbour was copied.
    EXPECT_EQ(*screen().pixelAddress(86, 45), *screen().pixelAddress(6, 5)) << effect;
    EXPECT_EQ(*screen().pixelAddress(80 + kW - 1, 40 + kH - 1), *screen().pixelAddress(kW - 1, kH - 1)) << effect;
  }
}

TEST_F(TransitionTest, SlideFromTopCopiesZeroThen24Then48RowsAt20MsIntervals) {
  create(8);
  paint(0, 0, 40, 50, 1);
  const uint32_t begin = clock_.ticks();
  ASSERT_EQ(start(EffectTable::Opaque, 1, rect(0, 0, 40, 50, 100, 0)), EffectStart::Started);
  // The samples at 10, 30 and 50 ms lie in the middle of the 20 ms steps, so they do not depend on
  // what happens exactly on a step's tick.
  sleepUntil(begin + 10);
  EXPECT_EQ(*screen().pixelAddress(100, 0), 0);
  sleepUntil(begin + 30);
  EXPECT_TRUE(sameRect(0, 26, 100, 0, 40, 24));  // the last 24 rows on top
  EXPECT_EQ(*screen().pixelAddress(100, 24), 0);
  sleepUntil(begin + 50);
  // The picture enters with its lower part first: with 48 of 50 rows shown, the top of the
  // destination holds source row 50 - 48 = 2.
  EXPECT_TRUE(sameRect(0, 2, 100, 0, 40, 48));
  expectTook(finish(begin), 60u);
  EXPECT_TRUE(sameRect(0, 0, 100, 0, 40, 50));
}

TEST_F(TransitionTest, WipeAcross640PixelsTakesOnePointSixSeconds) {
  create(8, 640, 16);
  paint(0, 0, 640, 8, 3);
  const uint32_t begin = clock_.ticks();
  ASSERT_EQ(start(EffectTable::Opaque, 12, rect(0, 0, 640, 8, 0, 8, 20)), EffectStart::Started);
  sleepUntil(begin + 800);
  // Half the time should put the edge near column 320. The checks leave some room on both sides:
  // 318 columns must be there and column 330 must not. Its source byte is 3 + 330 * 3, stored as
  // 225, so a zero means it was not copied.
  EXPECT_TRUE(sameRect(0, 0, 0, 8, 318, 8));
  EXPECT_EQ(*screen().pixelAddress(330, 8), 0);
  expectTook(finish(begin), 1600u);
  EXPECT_TRUE(sameRect(0, 0, 0, 8, 640, 8));
}

TEST_F(TransitionTest, MosaicBlocksShrinkFrom81To4At100MsEach) {
  create(8, 240, 100);
  paint(0, 0, 100, 100, 9);
  const uint32_t begin = clock_.ticks();
  ASSERT_EQ(start(EffectTable::Opaque, 24, rect(0, 0, 100, 100, 120, 0)), EffectStart::Started);
  // The squares of 9 down to 2. Eight levels of 100 ms make the 800 ms expected at the end.
  const int sides[] = {81, 64, 49, 36, 25, 16, 9, 4};
  for (int level = 0; level < 8; ++level) {
    // Looks half-way through each level, for example at 250 ms for level 2 with side 49.
    sleepUntil(begin + 50 + 100 * static_cast<uint32_t>(level));
    const int s = sides[level];
    // Inside a block every pixel has the block corner's source colour;
    // the next block starts with its own corner.
    EXPECT_EQ(*screen().pixelAddress(120 + s - 1, s - 1), *screen().pixelAddress(0, 0)) << s;
    EXPECT_EQ(*screen().pixelAddress(120 + s, 0), *screen().pixelAddress(s, 0)) << s;
    // With side 49, screen (169, 48) must show source (49, 0), the corner of its block, and not
    // source (49, 48).
    EXPECT_EQ(*screen().pixelAddress(120 + s, s - 1), *screen().pixelAddress(s, 0)) << s;
  }
  expectTook(finish(begin), 800u);
  EXPECT_TRUE(sameRect(0, 0, 120, 0, 100, 100));
}

TEST_F(TransitionTest, StoppingLeavesTheDestinationPartlyDrawn) {
  create(8, 640, 16);
  paint(0, 0, 640, 8, 5);
  const uint32_t begin = clock_.ticks();
  ASSERT_EQ(start(EffectTable::Opaque, 12, rect(0, 0, 640, 8, 0, 8)), EffectStart::Started);
  sleepUntil(begin + 400);
  player().stopEffect();
  EXPECT_TRUE(player().effectFinished());
  EXPECT_TRUE(sameRect(0, 0, 0, 8, 150, 8));
  EXPECT_EQ(*screen().pixelAddress(639, 8), 0);
  // Stopping takes no virtual time, and what was drawn by then stays as it is.
  EXPECT_EQ(clock_.ticks() - begin, 400u);
}

TEST_F(TransitionTest, NumbersOutsideTheTablesStartNothing) {
  create(16);
  // The tables do not share their immediate numbers: 1000 is an effect only in the transparent
  // table, and 2000 only in the opaque one.
  for (int number : {0, 33, 999, 1000, 2002}) {
    EXPECT_EQ(start(EffectTable::Opaque, number, rect(0, 0, 8, 8, 8, 8)), EffectStart::Nothing) << number;
  }
  for (int number : {0, 6, 2000}) {
    EXPECT_EQ(start(EffectTable::Transparent, number, rect(0, 0, 8, 8, 8, 8)), EffectStart::Nothing) << number;
  }
}

TEST_F(TransitionTest, ASecondEffectWhileOneRunsStartsNothing) {
  create(8);
  const uint32_t begin = clock_.ticks();
  ASSERT_EQ(start(EffectTable::Opaque, 12, rect(0, 0, 80, 8, 80, 0)), EffectStart::Started);
  // Effect 1 is a valid number, so the refusal comes from the effect still running. That one is
  // then left to reach its end.
  EXPECT_EQ(start(EffectTable::Opaque, 1, rect(0, 0, 8, 8, 8, 8)), EffectStart::Nothing);
  finish(begin);
}

TEST_F(TransitionTest, RectanglesOffTheScreenDrawNothing) {
  create(8);
  paint(0, 0, 8, 8, 1);
  const uint32_t begin = clock_.ticks();
  // The destination begins at the first column past the right edge. The effect still counts as
  // started, so a caller may wait for it as usual, and it ends almost at once.
  ASSERT_EQ(start(EffectTable::Opaque, 1, rect(0, 0, 8, 8, kWidth, 0)), EffectStart::Started);
  EXPECT_LE(finish(begin), 1u);
}

TEST_F(TransitionTest, ImmediateBlendsOn24BitScreens) {
  create(24);
  std::memset(screen().pixelAddress(0, 0), 200, 3);
  std::memset(screen().pixelAddress(10, 0), 100, 3);
  EffectParams p = rect(0, 0, 1, 1, 10, 0);
  p.level = 128;
  EXPECT_EQ(start(EffectTable::Opaque, 2001, p), EffectStart::Done);
  const BlendTable& t = screen().blendTable();
  // The two weights add up to 255: level 128 for the source and 255 - 128 = 127 for what lies
  // beneath.
  EXPECT_EQ(screen().pixelAddress(10, 0)[1], t.at(128, 200) + t.at(127, 100));
  EXPECT_EQ(start(EffectTable::Opaque, 2000, p), EffectStart::Done);
  // Effect 2000 scales the source alone, so the blended pixel left by 2001 plays no part in the
  // result.
  EXPECT_EQ(screen().pixelAddress(10, 0)[2], t.at(128, 200));
}

TEST_F(TransitionTest, ImmediateBrightnessLeavesAnEightBitScreenAlone) {
  create(8);
  *screen().pixelAddress(0, 0) = 77;
  EffectParams p = rect(0, 0, 1, 1, 10, 0);
  p.level = 10;
  // Done does not mean that something was drawn: at this depth the pixel stays zero.
  EXPECT_EQ(start(EffectTable::Opaque, 2000, p), EffectStart::Done);
  EXPECT_EQ(*screen().pixelAddress(10, 0), 0);
}

TEST_F(TransitionTest, KeyedIndexEffectsOnEightBitScreensOnly) {
  create(8);
  uint8_t* source = screen().pixelAddress(0, 0);
  source[0] = 0x35;
  source[1] = 0x07;  // the key colour
  uint8_t* under = screen().pixelAddress(10, 0);
  under[0] = 0x0F;
  under[1] = 0x44;
  EffectParams p = rect(0, 0, 2, 1, 10, 0);
  p.key = 0x07;
  EXPECT_EQ(start(EffectTable::Transparent, 1000, p), EffectStart::Done);
  // 0x35 ^ 0x0F is 0x3A, and the next effect works on that value, so the order of the two starts
  // matters.
  EXPECT_EQ(under[0], 0x35 ^ 0x0F);
  EXPECT_EQ(under[1], 0x44);
  EXPECT_EQ(start(EffectTable::Transparent, 1001, p), EffectStart::Done);
  // The high half comes from the source 0x35 and the low half from the 0x3A already there.
  EXPECT_EQ(under[0], 0x30 | (0x3A & 0x0F));
  EXPECT_EQ(under[1], 0x44);
}

TEST_F(TransitionTest, KeyedIndexEffectsDoNothingOnSixteenBits) {
  create(16);
  screen().pixelAddress(0, 0)[0] = 0x35;
  EffectParams p = rect(0, 0, 1, 1, 10, 0);
  p.key = 0x07;
  EXPECT_EQ(start(EffectTable::Transparent, 1000, p), EffectStart::Done);
  EXPECT_EQ(screen().pixelAddress(10, 0)[0], 0);
}

// Needs no screen. One level holds the entries of all channels, each found at its base plus the
// channel value. The divisions drop the remainder: 63 * 15 / 31 is 30, and 3 + 60 * 10 / 31 is 22.
TEST_F(TransitionTest, SixteenBitFadeLevelsScaleEachChannel) {
  const FadeLevels& dark = darkeningLevels();
  const FadeLevels& white = whiteningLevels();
  EXPECT_EQ(dark[31][31], 31);
  EXPECT_EQ(dark[0][kGreenBase + 63], 0);
  EXPECT_EQ(dark[15][kGreenBase + 63], 63 * 15 / 31);
  EXPECT_EQ(white[31][kBlueBase + 0], 31);
  EXPECT_EQ(white[10][kGreenBase + 3], 3 + 60 * 10 / 31);
  EXPECT_EQ(fadePixel565(dark[31], 0xF81F), 0xF81F);
}

TEST_F(TransitionTest, CrossFadeTakesTwoHundredFiftyFourLevels) {
  create(16);
  paint(0, 0, 16, 8, 2);
  const uint32_t begin = clock_.ticks();
  ASSERT_EQ(start(EffectTable::Opaque, 31, rect(0, 0, 16, 8, 32, 0)), EffectStart::Started);
  sleepUntil(begin + 1275);  // level 128 of 254
  const uint16_t mid = loadPixel16(screen().pixelAddress(32, 0));
  EXPECT_NE(mid, loadPixel16(screen().pixelAddress(0, 0)));
  EXPECT_NE(mid, 0);
  // 254 levels of 10 ms each make 2540 ms.
  expectTook(finish(begin), 2540u);
  EXPECT_TRUE(sameRect(0, 0, 32, 0, 16, 8));
}

TEST_F(TransitionTest, TheBackgroundStoreClipsAndRestoresItsRows) {
  create(8);
  paint(0, 0, kWidth, kHeight, 4);
  TransitionBackground& store = player().background();
  store.save(screen(), -5, 90, 20, 30);
  // The request covers columns -5 to 14 and rows 90 to 119. On a screen of 160 × 100 that leaves
  // columns 0 to 14 and rows 90 to 99.
  EXPECT_EQ(store.saved().x, 0);
  EXPECT_EQ(store.saved().w, 15);
  EXPECT_EQ(store.saved().h, 10);
  const uint8_t kept = *screen().pixelAddress(7, 95);
  std::memset(screen().pixelAddress(0, 95), 0, 20);
  store.restore(screen(), 5, 95, 100, 1);  // only the saved part comes back
  // The request from column 5 and the saved columns up to 14 meet in 5 to 14. Column 7 returns,
  // while 2 lies before the request and 16 past the saved part, so both stay cleared.
  EXPECT_EQ(*screen().pixelAddress(7, 95), kept);
  EXPECT_EQ(*screen().pixelAddress(16, 95), 0);
  EXPECT_EQ(*screen().pixelAddress(2, 95), 0);
}

}  // namespace
}  // namespace vantor::graphics
