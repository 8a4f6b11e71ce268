// The SDL input devices on SDL's dummy video driver, and the pointer
// mapping through the scale and the letterbox.
#include <gtest/gtest.h>

#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "platform/cp932_codec.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/sockets.h"
#include "platform/sdl/events.h"
#include "platform/sdl/input.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_geometry.h"

namespace vantor::platform {
namespace {

// Covers the arithmetic from output pixels to image pixels, key and button state as SdlInput
// reports it, and a rest cut short by socket traffic. In the window tests, idlePoll takes pushed
// SDL events into the KeyLatch and the pump's own queue. SdlInput then answers keyDown with the
// latch's help, while poll hands the queued events out. The window is created first and destroyed
// last, after an inner scope has ended the input, pump and sockets built around it.
TEST(PointerMappingTest, PointsOutsideTheImageStayOutside) {
  const Size image{640, 400};
  // 1920 × 1080 full-screen: the image at 2× (1280 × 800), centred.
  const Placement placement = placeImage(image, {1920, 1080}, true);
  // The largest whole scale that fits is 2 (1080 / 400 is 2.7), which leaves (1920 - 1280) / 2 =
  // 320 columns and (1080 - 800) / 2 = 140 rows on each side.
  ASSERT_EQ(placement.x, 320);
  ASSERT_EQ(placement.y, 140);
  struct Case {
    int outX, outY, x, y;
  };
  // The division must round down, not towards zero: column 319 gives (319 - 320) / 2 = -0.5, which
  // has to become -1, or the pixel just left of the image would count as column 0. At the other
  // end 1599 gives 639.5, still the last column 639, and 1600 gives 640, the first one outside.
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
  // An image pixel covers a 2 × 2 block of output pixels, and each pixel of the block leads back
  // to it: image column 17 lies on output columns 354 and 355, and both halve to 17.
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
    // Has to come before SDL_Init, which picks the video driver. The 1 replaces a value already in
    // the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // A skip here leaves out the test body but still runs TearDown; SDL_Quit may be called after a
    // failed SDL_Init.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }
};

TEST_F(SdlInputTest, WithoutPadsOrKeysNothingIsDown) {
  Cp932Codec codec;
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
    // Filled with values no idle pad would give, so that the checks below show readJoypad
    // resetting the state even when it returns false.
    pad.x = 1;
    pad.buttons = 5;
    EXPECT_FALSE(input.readJoypad(0, pad));
    EXPECT_EQ(pad.x, kStickCentre);
    EXPECT_EQ(pad.y, kStickCentre);
    EXPECT_EQ(pad.buttons, 0u);
    EXPECT_FALSE(input.readJoypad(5, pad));
    // These two calls return nothing to check; they only have to get through on a driver without a
    // screen or a pointer.
    input.setCursor(CursorShape::Wait);
    input.movePointer({10, 10});
  }
  window.destroy();
}

// Events as the system queues them: a click whose press and release both
// come before the next poll, a tap of Space, and Alt+Enter, whose Enter
// belongs to the full-screen command.
TEST_F(SdlInputTest, PressesBetweenTwoPollsReadAsDownOnce) {
  Cp932Codec codec;
  RealClock clock;
  SdlWindow window(codec, SdlWindowOptions{1, false, false});
  ASSERT_TRUE(window.create(WindowParams{}));
  {
    KeyLatch latch;
    FileInstanceLock lock;
    PosixSockets sockets;
    SdlEventPump pump(window, clock, latch, lock, sockets);
    SdlInput input(window, latch);
    // A failed ASSERT leaves only this lambda, not the test around it. SDL_PushEvent returns 1
    // when the event was queued and 0 when a filter dropped it.
    auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); };
    SDL_Event button{};
    button.button.windowID = window.windowId();
    button.button.button = SDL_BUTTON_RIGHT;
    button.type = SDL_MOUSEBUTTONDOWN;
    push(button);
    // The type is shared by all members of the SDL_Event union, so changing it alone turns the
    // same press into its release.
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
    // Until this call the events lie in SDL's queue only. Pushing them does not change SDL's own
    // key and button state, so the presses seen below must come from the latch.
    pump.idlePoll();
    EXPECT_TRUE(input.keyDown(kVkRButton));
    EXPECT_TRUE(latch.takeStale()) << "read down without being held: a wait must poll again, not sleep";
    // takeStale clears the mark it reports, so the second call finds none.
    EXPECT_FALSE(latch.takeStale());
    EXPECT_FALSE(input.keyDown(kVkRButton)) << "read once";
    EXPECT_TRUE(input.keyDown(0x20));
    EXPECT_FALSE(input.keyDown(0x20));
    Event event;
    // Empties the pump's queue, so that the search for the command below sees only what Alt+Enter
    // produced.
    while (pump.poll(event)) {
    }

    key.key.keysym.sym = SDLK_RETURN;
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    // No Alt key event is pushed: the modifier travels in the Enter event itself, and that is
    // enough for the pump to take it as a command.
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


class Arrivals final : public SocketListener {
 public:
  // Gathers event bits across calls and leaves the socket unread, so the test itself decides when
  // the bytes are taken.
  void onSocketEvent(uint32_t, SocketId, uint32_t event, int) override { seen |= event; }
  uint32_t seen = 0;
};

// A rest in a key wait blocks in slices of 200 ms; bytes arriving from a
// peer meanwhile end it at once, as a key would, with their message queued.
TEST_F(SdlInputTest, BytesFromAPeerEndARest) {
  Cp932Codec codec;
  RealClock clock;
  SdlWindow window(codec, SdlWindowOptions{1, false, false});
  ASSERT_TRUE(window.create(WindowParams{}));
  {
    KeyLatch latch;
    FileInstanceLock lock;
    PosixSockets sockets;
    SdlEventPump pump(window, clock, latch, lock, sockets);
    Arrivals listenerEvents, serverEvents;
    // Listeners hear of a socket event only when the polled event is passed to deliver. The limit
    // counts rounds, not time, and a condition that is never true makes this a fixed number of
    // rounds.
    auto pumpUntil = [&](const std::function<bool()>& done, int rounds = 5000) {
      for (int i = 0; i < rounds && !done(); ++i) {
        pump.idlePoll();
        Event event;
        while (pump.poll(event)) {
          if (event.type == EventType::Socket) sockets.deliver(event);
        }
      }
      return done();
    };
    const SocketId listening = sockets.open();
    // Port 0 lets the system choose a free port, which localPort reads back for the peer.
    ASSERT_TRUE(sockets.listen(listening, 0, 3));
    ASSERT_TRUE(sockets.select(listening, &listenerEvents, 1025, kSocketAccept));
    // The peer: a plain blocking socket of another thread.
    const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(peer, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(sockets.localPort(listening));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Blocking here is no deadlock although accept comes later on this same thread: the system
    // completes the handshake for a listening socket by itself.
    ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(pumpUntil([&] { return listenerEvents.seen != 0; }));
    const SocketId server = sockets.accept(listening);
    ASSERT_NE(server, kNoSocket);
    ASSERT_TRUE(sockets.select(server, &serverEvents, 1026, kSocketRead));
    // Uses up events left over from the connection, which could otherwise end the first rest
    // before any bytes were sent.
    pumpUntil([] { return false; }, 20);

    // The second round shows that arrivals are still reported after the first bytes have been
    // received.
    for (int round = 0; round < 2; ++round) {
      const auto start = std::chrono::steady_clock::now();
      std::thread sender([peer] {
        // The delay lets the rest begin before the bytes arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_EQ(::send(peer, bytes, sizeof bytes, 0), 8);
      });
      pump.rest(std::nullopt);
      // Taken before the join, so that waiting for the sender thread is not counted.
      const auto took = std::chrono::steady_clock::now() - start;
      sender.join();
      Event event;
      bool read = false;
      // No idlePoll comes between the rest and this loop: the rest itself must have queued the
      // socket's message.
      while (pump.poll(event)) {
        if (event.type == EventType::Socket && event.x == server) read = true;
        if (event.type == EventType::Socket) sockets.deliver(event);
      }
      EXPECT_TRUE(read) << "round " << round;
      EXPECT_LT(took, std::chrono::milliseconds(190)) << "round " << round << ": the rest waited for its slice";
      uint8_t sink[64];
      SocketResult result;
      // Empties the socket, so that the next round's message can only stem from the next round's
      // bytes.
      while (sockets.receive(server, sink, sizeof sink, false, result) > 0) {
      }
      pump.idlePoll();
      while (pump.poll(event)) {
        if (event.type == EventType::Socket) sockets.deliver(event);
      }
    }
    ::close(peer);
  }
  window.destroy();
}

}  // namespace
}  // namespace vantor::platform
