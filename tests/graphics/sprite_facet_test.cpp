// Sprites under the virtual clock: the 50 ms steps, moving along the line,
// frames from the sheet, stopping with and without the background, and the
// thread's suspension and end; and one run on real threads in which the
// interpreter changes sprites while the thread steps them (the sanitizer
// build with threads checks it for races).
#include "graphics/sprite_facet.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/window_handle.h"
#include "platform/headless/clock.h"
#include "platform/headless/window.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/thread_sync.h"

namespace vantor::graphics {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// An 8-bit screen whose frames are 4 × 4 blocks of colour 20 + frame at
// (0, 24), four in a row; the background the sprite moves over is colour
// 7 with a marker pixel.
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::WindowParams params;
    params.clientWidth = kWidth;
    params.clientHeight = kHeight;
    ASSERT_TRUE(handle_.create(params));
    ASSERT_TRUE(screen_.create(&handle_, kWidth, kHeight, 8, true));
    for (int f = 0; f < 4; ++f) box(f * 4, 24, 4, 4, 20 + f);
    box(0, 0, kWidth, 16, 7);
    *screen_.pixelAddress(9, 1) = 3;
    screen_.palette().setRGB(20, 200, 0, 0);
  }
  void box(int x, int y, int w, int h, int colour) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) *screen_.pixelAddress(x + i, y + j) = static_cast<uint8_t>(colour);
    }
  }
  int at(int x, int y) { return *screen_.pixelAddress(x, y); }
  SpriteRuntime runtime() { return {&clock_, &clock_, &handle_, nullptr}; }
  // A 4 × 4 sprite from (0, 0), frames from (0, 24), background kept at (48, 24).
  void setUp(int i, int frames, int period) {
    sprites_.setCellSize(i, 4, 4);
    sprites_.setPosition(i, 0, 0);
    sprites_.setSheet(i, 0, 24);
    sprites_.setSaveArea(i, 48, 24);
    sprites_.setFrames(i, frames, period);
  }
  void sleepUntil(uint32_t tick) {
    const auto wait = static_cast<int32_t>(tick - clock_.ticks());
    if (wait > 0) clock_.sleep(static_cast<uint32_t>(wait));
  }

  platform::VirtualClock clock_;
  platform::HeadlessWindow window_;
  host::WindowHandle handle_{window_};
  ScreenSurface screen_;
  SpriteFacet sprites_{screen_};
};

TEST_F(SpriteTest, AFourStepMoveMovesThreeTimesAndEndsOneInterpolationShort) {
  setUp(2, 1, 50);
  sprites_.setEnd(2, 40, 8);
  const uint32_t began = clock_.ticks();
  sprites_.start(2, 4, runtime());
  EXPECT_EQ(at(1, 1), 20);  // the first frame is drawn at once
  struct Seen {
    int done, x, y;
    bool active;
  };
  std::vector<Seen> seen;
  for (int k = 0; k < 6; ++k) {
    sleepUntil(began + 50 * k + 1);
    int x = 0;
    int y = 0;
    sprites_.currentPosition(2, x, y);
    seen.push_back({sprites_.stepsDone(2), x, y, sprites_.active(2)});
  }
  // A period of 50 ms steps at every tick, the first one right at the start.
  const std::vector<std::vector<int>> expected = {
      {1, 10, 2, 1}, {2, 20, 4, 1}, {3, 30, 6, 1}, {4, 30, 6, 0}, {4, 30, 6, 0}, {4, 30, 6, 0}};
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ((std::vector<int>{seen[k].done, seen[k].x, seen[k].y, seen[k].active ? 1 : 0}), expected[k])
        << "after tick " << k;
  }
  EXPECT_EQ(at(31, 7), 20);  // the last frame stays drawn where it ended
  EXPECT_EQ(at(1, 1), 7);    // the background came back behind it
  EXPECT_EQ(at(9, 1), 3);
}

TEST_F(SpriteTest, FramesAdvanceByThePeriodAndComeFromTheLayout) {
  setUp(0, 3, 100);
  sprites_.start(0, 0, runtime());
  const uint32_t began = clock_.ticks();
  std::vector<int> frames;
  for (int k = 0; k < 7; ++k) {
    sleepUntil(began + 50 * k + 1);
    frames.push_back(at(1, 1) - 20);
  }
  // Every second tick; three frames, then round again.
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 0, 0}));
  sprites_.stop(0, true, runtime());

  // A sheet at (0, 16) of 4 × 2 cells of 4 × 4, each of its own colour
  // 40 + column + 10 × row; frame f is read from the cell the layout gives.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) *screen_.pixelAddress(x, 16 + y) = static_cast<uint8_t>(40 + x / 4 + 10 * (y / 4));
  }
  struct Case {
    int order, perRow;
    std::vector<int> colours;  // of frames 0 to 3
  } cases[] = {{0, 0, {40, 41, 42, 43}},
               {0, 2, {40, 41, 50, 51}},
               {1, 2, {40, 50, 41, 51}},
               {5, -2, {40, 41, 42, 43}}};
  for (const Case& c : cases) {
    setUp(1, 4, 50);
    sprites_.setSheet(1, 0, 16);
    sprites_.setLayout(1, c.order, c.perRow);
    sprites_.start(1, 0, runtime());
    std::vector<int> seen(4, 0);
    for (int k = 0; k < 5; ++k) {
      sleepUntil(clock_.ticks() + 50);
      const int f = sprites_.sprite(1).frameIndex;
      ASSERT_GE(f, 0);
      ASSERT_LT(f, 4);
      seen[static_cast<size_t>(f)] = at(1, 1);
    }
    EXPECT_EQ(seen, c.colours) << c.order << " " << c.perRow;
    sprites_.stop(1, true, runtime());
  }
}

TEST_F(SpriteTest, StoppingRestoresTheBackgroundOrLeavesTheFrame) {
  setUp(5, 4, 1000);
  sprites_.setPosition(5, 8, 0);
  sprites_.start(5, 0, runtime());
  EXPECT_EQ(at(9, 1), 20);
  sprites_.stop(5, true, runtime());
  EXPECT_EQ(at(9, 1), 3);
  EXPECT_FALSE(sprites_.active(5));
  sprites_.start(5, 0, runtime());
  sprites_.stop(5, false, runtime());
  EXPECT_EQ(at(9, 1), 20);
  // The stop is presented: the window shows the frame too.
  std::vector<uint32_t> frame;
  window_.snapshot(frame);
  EXPECT_EQ(frame[static_cast<size_t>(1 * kWidth + 9)], 0xC80000u);
  EXPECT_EQ(sprites_.sprite(5).frameIndex, 0);
}

TEST_F(SpriteTest, NumbersOutsideTheTableMeanTheLastSprite) {
  EXPECT_EQ(SpriteFacet::spriteNumber(300), 255);
  EXPECT_EQ(SpriteFacet::spriteNumber(-1), 255);
  EXPECT_EQ(SpriteFacet::spriteNumber(17), 17);
  sprites_.setEnd(300, 12, 34);
  EXPECT_EQ(sprites_.sprite(255).endX, 12);
  EXPECT_EQ(sprites_.sprite(255).endY, 34);
}

TEST_F(SpriteTest, DrawModesDependOnTheScreensDepth) {
  sprites_.setDrawMode(0, 1, 9);
  EXPECT_EQ(sprites_.sprite(0).drawMode, SpriteDraw::Keyed);
  sprites_.setDrawMode(0, 2, 9);
  EXPECT_EQ(sprites_.sprite(0).drawMode, SpriteDraw::Keyed);
  sprites_.setDrawMode(0, 3, 9);
  EXPECT_EQ(sprites_.sprite(0).drawMode, SpriteDraw::Opaque);
  EXPECT_EQ(sprites_.sprite(0).keyColour, 9);

  ScreenSurface deep;
  ASSERT_TRUE(deep.create(nullptr, 8, 8, 24, true));
  SpriteFacet facet(deep);
  const std::pair<int, SpriteDraw> cases[] = {
      {0, SpriteDraw::Opaque}, {1, SpriteDraw::KeyedDeep}, {2, SpriteDraw::Alpha}, {7, SpriteDraw::Opaque}};
  for (const auto& [mode, draw] : cases) {
    facet.setDrawMode(3, mode, 0);
    EXPECT_EQ(facet.sprite(3).drawMode, draw) << mode;
  }
}

TEST_F(SpriteTest, KeyedSpritesLeaveTheBackgroundThroughTheKey) {
  setUp(0, 1, 1000);
  *screen_.pixelAddress(1, 25) = 0;  // a transparent pixel in frame 0
  sprites_.setDrawMode(0, 1, 0);
  sprites_.start(0, 0, runtime());
  EXPECT_EQ(at(1, 1), 7);
  EXPECT_EQ(at(2, 1), 20);
  sprites_.stop(0, true, runtime());
}

TEST_F(SpriteTest, TheThreadSleepsWhileNothingMovesAndEndsCleanly) {
  setUp(3, 2, 50);
  sprites_.setEnd(3, 8, 0);
  sprites_.start(3, 2, runtime());
  const uint32_t began = clock_.ticks();
  sleepUntil(began + 500);  // the move ended long ago; the thread waits unwoken
  EXPECT_FALSE(sprites_.active(3));
  EXPECT_EQ(sprites_.highestStarted(), 3);
  // A later start wakes it up again.
  sprites_.setPosition(3, 0, 0);
  sprites_.start(3, 2, runtime());
  sleepUntil(clock_.ticks() + 1);
  EXPECT_EQ(sprites_.stepsDone(3), 1);
  sprites_.start(7, 0, runtime());
  sprites_.stopThread();
  EXPECT_FALSE(sprites_.active(7));
  EXPECT_EQ(sprites_.highestStarted(), -1);
}

// Real threads and the real clock: the interpreter moves, restarts and
// stops sprites, changes the palette and presents while the thread steps
// them; the thread draws under the screen's drawing lock, which presenting
// and the palette take too.
TEST(SpriteThreads, TheInterpreterAndTheThreadShareSpritesWithoutRaces) {
  platform::ThreadSync sync;
  platform::RealClock clock;
  platform::HeadlessWindow window;
  host::WindowHandle handle{window};
  platform::WindowParams params;
  params.clientWidth = kWidth;
  params.clientHeight = kHeight;
  ASSERT_TRUE(handle.create(params));
  ScreenSurface screen;
  ASSERT_TRUE(screen.create(&handle, kWidth, kHeight, 8, true));
  SpriteFacet sprites(screen);
  const SpriteRuntime runtime{&sync, &clock, &handle, &screen.drawingLock()};
  for (int i = 0; i < 8; ++i) {
    sprites.setCellSize(i, 4, 4);
    sprites.setSheet(i, 0, 24);
    sprites.setSaveArea(i, 4 * i, 16);
    sprites.setFrames(i, 4, 0);
    sprites.setPosition(i, 0, 4 * (i % 3));
    sprites.setEnd(i, 60, 4 * (i % 3));
    sprites.start(i, 6, runtime);
  }
  const uint32_t until = clock.ticks() + 400;
  int round = 0;
  while (static_cast<int32_t>(until - clock.ticks()) > 0) {
    const int i = round++ % 8;
    sprites.setEnd(i, 60 - round % 30, 4 * (i % 3));
    sprites.setFrames(i, 1 + round % 4, round % 2 * 50);
    int x = 0;
    int y = 0;
    sprites.currentPosition(i, x, y);
    EXPECT_GE(x, 0);
    if (!sprites.active(i)) {
      sprites.setPosition(i, 0, 4 * (i % 3));
      sprites.start(i, 6, runtime);
    } else if (round % 7 == 0) {
      sprites.stop(i, round % 2 == 0, runtime);
    }
    screen.palette().setRGB(20 + round % 4, static_cast<uint8_t>(round), 0, 0);
    screen.presentRect(&handle, 0, 0, kWidth, 16);
    clock.sleep(1);
  }
  sprites.stopThread();
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(sprites.active(i));
}

}  // namespace
}  // namespace vantor::graphics
