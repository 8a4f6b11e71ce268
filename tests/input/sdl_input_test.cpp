// The SDL input devices on SDL's dummy video driver, and the pointer
// mapping through the scale and the letterbox.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/posix/codec.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/sockets.h"
#include "platform/sdl/events.h"
#include "platform/sdl/input.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_geometry.h"

namespace vantor::platform {
namespace {

TEST(PointerMappingTest, PointsOutsideTheImageStayOutside) {
  const Size image{640, 400};
  // 1920 × 1080 full-screen: the image at 2× (1280 × 800), centred.
  const Placement placement = placeImage(image, {1920, 1080}, true);
  ASSERT_EQ(placement.x, 320);
  ASSERT_EQ(placement.y, 140);
  struct Case {
    int outX, outY, x, y;
  };
  for (Case c : {Case{320, 140, 0, 0}, Case{321, 141, 0, 0}, Case{322, 142, 1, 1}, Case{1599, 939, 639, 399},
                 Case{1600, 940, 640, 400}, Case{319, 139, -1, -1}, Case{0, 0, -160, -70}}) {
    const ImagePoint point = mapToImageUnclamped(c.outX, c.outY, placement, image);
    EXPECT_EQ(point.x, c.x) << c.outX;
    EXPECT_EQ(point.y, c.y) << c.outY;
  }
  EXPECT_EQ(mapToImage(0, 0, placement, image).x, 0) << "the clamped form is unchanged";
}

TEST(PointerMappingTest, ImagePixelsMapBackOntoThemselves) {
  const Size image{640, 400};
  const Placement placement = placeImage(image, {1920, 1080}, true);
  for (ImagePoint p : {ImagePoint{0, 0}, ImagePoint{639, 399}, ImagePoint{320, 200}, ImagePoint{17, 311}}) {
    const ImagePoint out = mapToOutput(p, placement, image);
    const ImagePoint back = mapToImageUnclamped(out.x, out.y, placement, image);
    EXPECT_EQ(back.x, p.x);
    EXPECT_EQ(back.y, p.y);
  }
}

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }
};

TEST_F(SdlInputTest, WithoutPadsOrKeysNothingIsDown) {
  IconvCodec codec;
  SdlWindow window(codec, SdlWindowOptions{1, false, false});
  ASSERT_TRUE(window.create(WindowParams{}));
  {
    KeyLatch latch;
    SdlInput input(window, latch);
    EXPECT_FALSE(input.keyDown(0x0D));
    EXPECT_FALSE(input.keyDown('A'));
    EXPECT_FALSE(input.keyDown(kVkLButton));
    EXPECT_FALSE(input.keyDown(0xFF));
    EXPECT_FALSE(input.buttonsSwapped());
    JoypadState pad;
    pad.x = 1;
    pad.buttons = 5;
    EXPECT_FALSE(input.readJoypad(0, pad));
    EXPECT_EQ(pad.x, kStickCentre);
    EXPECT_EQ(pad.y, kStickCentre);
    EXPECT_EQ(pad.buttons, 0u);
    EXPECT_FALSE(input.readJoypad(5, pad));
    input.setCursor(CursorShape::Wait);
    input.movePointer({10, 10});
  }
  window.destroy();
}

// Events as the system queues them: a click whose press and release both
// come before the next poll, a tap of Space, and Alt+Enter, whose Enter
// belongs to the full-screen command.
TEST_F(SdlInputTest, PressesBetweenTwoPollsReadAsDownOnce) {
  IconvCodec codec;
  RealClock clock;
  SdlWindow window(codec, SdlWindowOptions{1, false, false});
  ASSERT_TRUE(window.create(WindowParams{}));
  {
    KeyLatch latch;
    FileInstanceLock lock;
    PosixSockets sockets;
    SdlEventPump pump(window, clock, latch, lock, sockets);
    SdlInput input(window, latch);
    auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); };
    SDL_Event button{};
    button.button.windowID = window.windowId();
    button.button.button = SDL_BUTTON_RIGHT;
    button.type = SDL_MOUSEBUTTONDOWN;
    push(button);
    button.type = SDL_MOUSEBUTTONUP;
    push(button);
    SDL_Event key{};
    key.key.windowID = window.windowId();
    key.key.keysym.sym = SDLK_SPACE;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    key.type = SDL_KEYDOWN;
    push(key);
    key.type = SDL_KEYUP;
    push(key);
    pump.idlePoll();
    EXPECT_TRUE(input.keyDown(kVkRButton));
    EXPECT_TRUE(latch.takeStale()) << "read down without being held: a wait must poll again, not sleep";
    EXPECT_FALSE(latch.takeStale());
    EXPECT_FALSE(input.keyDown(kVkRButton)) << "read once";
    EXPECT_TRUE(input.keyDown(0x20));
    EXPECT_FALSE(input.keyDown(0x20));
    Event event;
    while (pump.poll(event)) {
    }

    key.key.keysym.sym = SDLK_RETURN;
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    key.key.keysym.mod = KMOD_LALT;
    key.type = SDL_KEYDOWN;
    push(key);
    pump.idlePoll();
    EXPECT_FALSE(input.keyDown(0x0D)) << "Alt+Enter is a command";
    bool command = false;
    while (pump.poll(event)) command = command || (event.type == EventType::Command && event.code == 40001);
    EXPECT_TRUE(command);
  }
  window.destroy();
}

}  // namespace
}  // namespace vantor::platform
