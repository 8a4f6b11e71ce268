// Screen fades under the virtual clock: the palette at chosen moments of a
// palette fade, the pattern plan and its pacing, the final states, fades
// in the wrong state, back-mode writes shown by the next fade in.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "graphics/fade_patterns.h"
#include "graphics/graphics_context.h"
#include "host/window_handle.h"
#include "platform/headless/clock.h"
#include "platform/headless/window.h"
#include "testkit/scenario_assembler.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::graphics {
namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;

class FadeTest : public ::testing::Test {
 protected:
  void create(int depth) {
    platform::WindowParams params;
    params.clientWidth = kWidth;
    params.clientHeight = kHeight;
    ASSERT_TRUE(handle_.create(params));
    ASSERT_TRUE(context_.create(&handle_, kWidth, kHeight, depth, DepthRule::Keep16));
    context_.screen().setVisibleRect({0, 0, kWidth, kHeight});
    context_.palette().setAllowAllEntries(true);
  }
  FadeStart start(FadeKind kind, uint32_t ms) {
    return context_.fader().startFade(clock_, clock_, &handle_, kind, ms);
  }
  // Lets the clock run until the fade has ended.
  void finish() {
    while (!context_.fader().fadeFinished()) clock_.sleep(1);
  }
  void sleepUntil(uint32_t tick) {
    if (tickBefore(clock_.ticks(), tick)) clock_.sleep(tick - clock_.ticks());
  }
  static bool tickBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }
  uint32_t frameAt(int x, int y) {
    std::vector<uint32_t> pixels;
    platform::Size size = window_.snapshot(pixels);
    return pixels[static_cast<size_t>(y * size.width + x)];
  }
  // White pixels of the frame's top-left 8 × 8 square.
  int whiteInFirstCell() {
    int count = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) count += frameAt(x, y) == 0xFFFFFF;
    }
    return count;
  }
  void fillScreen24(uint8_t value) {
    ScreenSurface& screen = context_.screen();
    for (int y = 0; y < kHeight; ++y) std::fill_n(screen.row(y), kWidth * 3, value);
  }

  platform::VirtualClock clock_;
  platform::HeadlessWindow window_;
  host::WindowHandle handle_{window_};
  GraphicsContext context_;
};

TEST(FadePatternTest, PatternKHasSixtyFourMinusFourKBitsSet) {
  const auto& table = fadePatternTable();
  for (int k = 0; k < kFadePatterns; ++k) {
    int bits = 0;
    for (uint16_t row : table[static_cast<size_t>(k)]) bits += std::popcount(static_cast<unsigned>(row));
    EXPECT_EQ(bits, 64 - 4 * k) << "pattern " << k;
  }
}

TEST(FadePatternTest, StepSizeFollowsTheDuration) {
  const std::pair<uint32_t, int> cases[] = {{0, 8},    {534, 8},  {535, 4},  {1067, 4},
                                            {1068, 2}, {2134, 2}, {2135, 1}, {60000, 1}};
  for (auto [ms, size] : cases) EXPECT_EQ(fadeStepSize(ms), size) << ms;
  EXPECT_EQ(fadeStepTime(1000), 250u);
  EXPECT_EQ(fadeStepTime(2135), 2135u / 16);
}

TEST(FadePatternTest, TheStepPlanOfEachKind) {
  auto patterns = [](FadeKind kind, uint32_t ms) {
    std::vector<int> out;
    for (const FadeStep& step : fadeIntermediateSteps(kind, ms)) out.push_back(step.pattern);
    return out;
  };
  EXPECT_EQ(patterns(FadeKind::OutToBlack, 1000), (std::vector<int>{4, 8, 12}));
  EXPECT_EQ(patterns(FadeKind::InFromBlack, 1000), (std::vector<int>{12, 8, 4}));
  EXPECT_EQ(patterns(FadeKind::OutToWhite, 1000), (std::vector<int>{12, 8, 4}));
  EXPECT_EQ(patterns(FadeKind::InFromWhite, 1000), (std::vector<int>{4, 8, 12}));
  EXPECT_EQ(patterns(FadeKind::OutToBlack, 400), (std::vector<int>{8}));
  EXPECT_TRUE(patterns(FadeKind::OutToBlack, 0).empty());
  EXPECT_EQ(fadeIntermediateSteps(FadeKind::OutToWhite, 1000)[0].op, RasterOp::PatternOrSource);
  EXPECT_EQ(fadeIntermediateSteps(FadeKind::OutToBlack, 1000)[0].op, RasterOp::PatternAndSource);
  EXPECT_EQ(fadeFinalStep(FadeKind::OutToBlack).pattern, 16);
  EXPECT_EQ(fadeFinalStep(FadeKind::OutToWhite).pattern, 0);
  EXPECT_EQ(fadeFinalStep(FadeKind::InFromBlack).op, RasterOp::SourceCopy);
}

TEST_F(FadeTest, PaletteFadeOutFollowsTheClockAndEndsBlackInBackMode) {
  create(8);
  PaletteState& palette = context_.palette();
  palette.setRGB(20, 200, 100, 50);
  const uint32_t begin = clock_.ticks();
  ASSERT_EQ(start(FadeKind::OutToBlack, 800), FadeStart::Started);
  sleepUntil(begin + 400);
  // The fade's last pass ran at this tick or the one before.
  const uint32_t red = palette.liveColours()[20] >> 16;
  EXPECT_GE(red, 200u * 399 / 800 - 1);
  EXPECT_LE(red, 200u * 402 / 800);
  EXPECT_FALSE(context_.fader().fadeFinished());
  finish();
  EXPECT_GE(clock_.ticks() - begin, 800u);
  EXPECT_LE(clock_.ticks() - begin, 803u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(palette.liveColours()[i], 0u) << i;
  EXPECT_FALSE(context_.screen().shown());
  EXPECT_TRUE(palette.backMode());
  EXPECT_EQ(palette.getColour(20), 0x3264C8u);  // the back copy, 0x00BBGGRR
}

// A long fade presents when what the player sees changes, not at every
// engine millisecond: 256 levels at most per channel, so a minute's fade of
// one colour needs at most a few hundred presents.
TEST_F(FadeTest, ALongPaletteFadePresentsOnlyWhenTheColoursChange) {
  create(8);
  for (int i = 0; i < 256; ++i) context_.palette().setRGB(i, 200, 100, 50);
  const uint64_t before = window_.framesReturned();
  ASSERT_EQ(start(FadeKind::OutToBlack, 60000), FadeStart::Started);
  finish();
  const uint64_t presents = window_.framesReturned() - before;
  EXPECT_GE(presents, 200u);  // every level of the red channel was shown
  EXPECT_LE(presents, 260u);
  EXPECT_EQ(context_.palette().liveColours()[20], 0u);
}

// Only colours that visible pixels use make a pass present: over a black
// screen, a fade to black of every other entry shows its first and last
// images, until a pixel of another entry appears.
TEST_F(FadeTest, APaletteFadePresentsOnlyWhenAVisibleColourChanges) {
  create(8);
  PaletteState& palette = context_.palette();
  for (int i = 1; i < 256; ++i) palette.setRGB(i, 200, 100, 50);
  palette.setRGB(0, 0, 0, 0);
  const uint32_t begin = clock_.ticks();
  const uint64_t before = window_.framesReturned();
  ASSERT_EQ(start(FadeKind::OutToBlack, 60000), FadeStart::Started);
  sleepUntil(begin + 30000);
  EXPECT_EQ(window_.framesReturned() - before, 1u);
  {
    platform::LockGuard hold(context_.screen().drawingLock());
    context_.screen().row(2)[3] = 20;
  }
  sleepUntil(begin + 31000);
  // The new pixel at its level of the moment, the rest black.
  const uint32_t red = frameAt(3, 2) >> 16;
  EXPECT_GE(red, 200u * 29000 / 60000);
  EXPECT_LE(red, 200u * 30000 / 60000);
  EXPECT_EQ(frameAt(0, 0), 0u);
  finish();
  EXPECT_GE(window_.framesReturned() - before, 60u);
  EXPECT_EQ(frameAt(3, 2), 0u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(palette.liveColours()[i], 0u) << i;
}

TEST_F(FadeTest, FadesInTheWrongStateDoNothing) {
  create(8);
  EXPECT_EQ(start(FadeKind::InFromBlack, 100), FadeStart::WrongState);
  EXPECT_EQ(start(FadeKind::InFromWhite, 100), FadeStart::WrongState);
  ASSERT_EQ(start(FadeKind::OutToBlack, 0), FadeStart::Started);
  finish();
  EXPECT_EQ(start(FadeKind::OutToBlack, 100), FadeStart::WrongState);
  EXPECT_EQ(start(FadeKind::OutToWhite, 100), FadeStart::WrongState);
  EXPECT_TRUE(context_.fader().fadeFinished());
}

TEST_F(FadeTest, ASecondFadeWhileOneRunsIsRefused) {
  create(24);
  ASSERT_EQ(start(FadeKind::OutToBlack, 500), FadeStart::Started);
  EXPECT_EQ(start(FadeKind::OutToBlack, 500), FadeStart::Refused);
  finish();
}

TEST_F(FadeTest, BackModeWritesShowOnlyThroughTheNextFadeIn) {
  create(8);
  PaletteState& palette = context_.palette();
  palette.setRGB(30, 10, 20, 30);
  ASSERT_EQ(start(FadeKind::OutToWhite, 300), FadeStart::Started);
  finish();
  EXPECT_EQ(palette.liveColours()[30], 0xFFFFFFu);
  context_.paletteAccess().setColourByte(30, 0x405060);  // 'PS' while faded out
  EXPECT_EQ(palette.liveColours()[30], 0xFFFFFFu);
  ASSERT_EQ(start(FadeKind::InFromWhite, 300), FadeStart::Started);
  finish();
  EXPECT_EQ(palette.liveColours()[30], 0x605040u);
  EXPECT_FALSE(palette.backMode());
  EXPECT_TRUE(context_.screen().shown());
}

TEST_F(FadeTest, PaletteFadeInStartsFromBlack) {
  create(8);
  PaletteState& palette = context_.palette();
  palette.setRGB(40, 255, 255, 255);
  ASSERT_EQ(start(FadeKind::OutToBlack, 0), FadeStart::Started);
  finish();
  const uint32_t begin = clock_.ticks();
  ASSERT_EQ(start(FadeKind::InFromBlack, 1000), FadeStart::Started);
  sleepUntil(begin + 250);
  const uint32_t red = palette.liveColours()[40] >> 16;
  EXPECT_GE(red, 255u * 248 / 1000);
  EXPECT_LE(red, 255u * 252 / 1000);
  finish();
  EXPECT_EQ(palette.liveColours()[40], 0xFFFFFFu);
}

TEST_F(FadeTest, PatternFadeShowsItsPatternsAtQuarterIntervals) {
  create(24);
  fillScreen24(0xFF);
  const uint32_t begin = clock_.ticks();
  ASSERT_EQ(start(FadeKind::OutToBlack, 1000), FadeStart::Started);
  // Patterns 4, 8, 12 at 0, 250 and 500 ms, the black final step at 750.
  const std::pair<uint32_t, int> moments[] = {{100, 48}, {350, 32}, {600, 16}, {900, 0}};
  for (auto [at, white] : moments) {
    sleepUntil(begin + at);
    EXPECT_EQ(whiteInFirstCell(), white) << "at " << at << " ms";
  }
  finish();
  EXPECT_FALSE(context_.screen().shown());
  // The pixels themselves are never touched.
  EXPECT_EQ(*context_.screen().pixelAddress(3, 3), 0xFF);
  // Presenting is suppressed while faded out.
  EXPECT_FALSE(context_.present());
}

TEST_F(FadeTest, PatternFadeInEndsWithThePlainScreen) {
  create(16);
  ASSERT_EQ(start(FadeKind::OutToWhite, 0), FadeStart::Started);
  finish();
  EXPECT_EQ(whiteInFirstCell(), 64);
  uint8_t* p = context_.screen().pixelAddress(0, 0);
  p[0] = 0x1F;  // blue
  p[1] = 0x00;
  ASSERT_EQ(start(FadeKind::InFromWhite, 600), FadeStart::Started);
  finish();
  EXPECT_TRUE(context_.screen().shown());
  EXPECT_EQ(frameAt(0, 0), 0x0000FFu);
  EXPECT_EQ(frameAt(1, 0), 0u);
}

TEST_F(FadeTest, AStoppedFadeStillRunsItsFinalStep) {
  create(8);
  context_.palette().setRGB(50, 90, 90, 90);
  ASSERT_EQ(start(FadeKind::OutToBlack, 5000), FadeStart::Started);
  clock_.sleep(100);
  context_.fader().stopFade();
  EXPECT_TRUE(context_.fader().fadeFinished());
  EXPECT_EQ(context_.palette().liveColours()[50], 0u);
  EXPECT_FALSE(context_.screen().shown());
}

}  // namespace
}  // namespace vantor::graphics

namespace vantor::testing {
namespace {

// A decoder with the 640 × 400 start screen running `body` as page 1.
struct PaletteCommands {
  explicit PaletteCommands(const std::string& body) {
    pages = testkit::assembleOrThrow("page 1\n" + body + "\n    O\n");
    f.load(pages.at(1));
    EXPECT_TRUE(f.decoder().setUpScreen(640, 400, false));
  }
  // True when the run ended at the closing 'O'.
  bool runToEnd() {
    f.run();
    return f.runControl().reason() == host::EndReason::CommandFailed && f.reader().position() == f.reader().end() + 1;
  }
  graphics::PaletteState& palette() { return f.decoder().graphics()->palette(); }

  testkit::ScenarioPages pages;
  DecoderFixture f;
};

TEST(CommandPTest, SetAndReadColoursCutAtTheTableEnd) {
  PaletteCommands c(
      "    PS 250, 1, 2, 3\n"
      "    PS 0x1FF, 9, 8, 7\n"  // entry 255
      "    ! v100, 11\n ! v101, 12\n ! v102, 0x113\n"
      "    PP v100, 40, 1\n"
      "    PG v10, 250, 10\n"
      "    PG v50, 40, 1");
  for (int i = 0; i < 40; ++i) c.f.setVar(static_cast<uint16_t>(10 + i), 0xAAAA);
  ASSERT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(10), 1);
  EXPECT_EQ(c.f.var(12), 3);
  EXPECT_EQ(c.f.var(25), 9);
  EXPECT_EQ(c.f.var(27), 7);
  // Entries past 255 read as 0.
  EXPECT_EQ(c.f.var(28), 0);
  EXPECT_EQ(c.f.var(39), 0);
  EXPECT_EQ(c.f.var(40), 0xAAAA);
  EXPECT_EQ(c.f.var(50), 11);
  EXPECT_EQ(c.f.var(52), 0x13);  // the low byte
}

TEST(CommandPTest, PictureOptions) {
  PaletteCommands c("    PC 5\n    PD 0x1C0\n    PN 7\n    PN 7\n    PN 9");
  ASSERT_TRUE(c.runToEnd());
  const graphics::PictureOptions& options = c.f.decoder().pictures().options();
  EXPECT_TRUE(options.applyPalette);
  EXPECT_FALSE(options.processFlag);
  EXPECT_TRUE(options.drawToScreen);
  EXPECT_EQ(options.brightness, 0xC0);
  EXPECT_TRUE(c.f.decoder().pictures().inNoPaletteList(7));
  EXPECT_TRUE(c.f.decoder().pictures().inNoPaletteList(9));
}

// 'PT' has three forms of its own: written as bytes ('P' 'T' form, then
// variables 0x7F, then expressions: 0x40 + n is the constant n).
TEST(CommandPTest, PixelReadsByDepth) {
  struct Case {
    int depth;
    const char* read;
    uint16_t first;
  };
  const Case cases[] = {
      {8, "    CF 3, 4, 1, 1, 7\n    bytes 50 54 00 81 7f 43 7f 44 7f", 7},
      {16, "    WW 640, 400, 16\n    bytes 50 54 00 81 7f 43 7f 44 7f", 0xFFFF},
      {8, "    bytes 50 54 00 81 7f 43 7f 44 7f\n    bytes 50 54 01 81 7f 82 7f 83 7f 43 7f 44 7f", 0xFFFF},
  };
  for (const Case& test : cases) {
    PaletteCommands c(test.read);
    c.f.setVar(1, 1234);
    ASSERT_TRUE(c.runToEnd()) << test.read;
    EXPECT_EQ(c.f.var(1), test.first) << test.read;
  }
}

TEST(CommandPTest, UnknownFadeFormsFail) {
  PaletteCommands c("    bytes 50 46 04 43 7f");
  c.f.run();
  EXPECT_NE(c.f.reader().position(), c.f.reader().end() + 1);
}

}  // namespace
}  // namespace vantor::testing
