// The SDL backend on SDL's dummy video driver: window creation and scale,
// the frame's try-lock, the pump's translations and the message boxes
// (answered by events queued before they open).
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <thread>

#include "platform/backend.h"
#include "platform/freetype/font_files.h"
#include "platform/sdl/dialogs.h"
#include "platform/sdl/events.h"
#include "platform/sdl/window.h"
#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }

  Platform& start(int scale = 0) {
    BackendOptions options;
    options.configDir = dir_ / "config";
    options.scale = scale;
    std::string error;
    backend_ = makeSdlBackend(options, error);
    if (!backend_) ADD_FAILURE() << error;
    return backend_->platform();
  }

  SdlWindow& window() { return static_cast<SdlWindow&>(backend_->platform().window); }
  SdlEventPump& pump() { return static_cast<SdlEventPump&>(backend_->platform().events); }

  bool createWindow(bool fullScreen = false) {
    WindowParams params;
    params.caption = "Vantor3.6 Ver.3.14";
    params.fullScreen = fullScreen;
    if (!window().create(params)) return false;
    window().show();
    return true;
  }

  // Polls until an event of `type` comes (the pump looks once a millisecond).
  Event pollFor(EventType type) {
    Event event;
    for (int i = 0; i < 2000; ++i) {
      while (pump().poll(event)) {
        if (event.type == type) return event;
      }
      SDL_Delay(1);
    }
    ADD_FAILURE() << "no event of type " << static_cast<int>(type);
    return {};
  }

  void pushWindowEvent(uint8_t what) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = window().windowId();
    SDL_PushEvent(&event);
  }

  void pushKey(SDL_Keycode key, uint16_t mod = KMOD_NONE, bool down = true) {
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }

  testing::TempDir dir_;
  std::unique_ptr<Backend> backend_;
};

TEST_F(SdlBackendTest, FailsCleanlyWithoutAVideoDriver) {
  ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  BackendOptions options;
  options.configDir = dir_ / "config";
  std::string error;
  EXPECT_EQ(makeSdlBackend(options, error), nullptr);
  EXPECT_NE(error.find("cannot open the display"), std::string::npos) << error;
}

TEST_F(SdlBackendTest, WindowIsTheImageTimesTheScale) {
  struct Case {
    int scale;
    int expectedScale;
  };
  // The dummy desktop is 1024 × 768: only scale 1 fits, and larger
  // scales are cut to it.
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{3, 1}}) {
    start(c.scale);
    ASSERT_TRUE(createWindow());
    EXPECT_EQ(window().scale(), c.expectedScale);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window().sdlWindow(), &width, &height);
    EXPECT_EQ(width, 640 * c.expectedScale);
    EXPECT_EQ(height, 400 * c.expectedScale);
    EXPECT_EQ(window().clientSize().width, 640);
    EXPECT_EQ(window().clientSize().height, 400);
    backend_.reset();
  }
}

TEST_F(SdlBackendTest, FullScreenCentresTheImageOnTheDesktop) {
  start();
  ASSERT_TRUE(createWindow(true));
  EXPECT_NE(SDL_GetWindowFlags(window().sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_EQ(window().clientSize().width, 640);
  EXPECT_EQ(window().clientSize().height, 400);
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(window().renderer(), &width, &height);
  ASSERT_EQ(width, 1024);
  ASSERT_EQ(height, 768);
  // 1024 × 768 holds the image once, at (192, 184).
  ImagePoint centre = window().toImage(192 + 320, 184 + 200);
  EXPECT_EQ(centre.x, 320);
  EXPECT_EQ(centre.y, 200);
  ImagePoint corner = window().toImage(0, 0);
  EXPECT_EQ(corner.x, 0);
  EXPECT_EQ(corner.y, 0);
}

TEST_F(SdlBackendTest, ReportsTheDesktop) {
  Platform& platform = start();
  EXPECT_EQ(platform.window.desktopSize().width, 1024);
  EXPECT_EQ(platform.window.desktopSize().height, 768);
  EXPECT_EQ(platform.window.desktopDepth(), 32);
}

TEST_F(SdlBackendTest, FrameIsLentToOneThreadAtATime) {
  start();
  ASSERT_TRUE(createWindow());
  Frame* frame = window().borrowFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 400);
  EXPECT_EQ(window().borrowFrame(), nullptr);
  Frame* other = reinterpret_cast<Frame*>(1);
  std::thread([&] { other = window().borrowFrame(); }).join();
  EXPECT_EQ(other, nullptr);
  frame->pixels[5 * frame->pitch + 7] = 0x00123456;
  window().returnFrame(frame);
  EXPECT_TRUE(window().frameChanged());

  std::vector<uint32_t> pixels;
  Size size = window().snapshot(pixels);
  ASSERT_EQ(size.width, 640);
  ASSERT_EQ(pixels.size(), 640u * 400u);
  EXPECT_EQ(pixels[5 * 640 + 7], 0x00123456u);

  window().presentIfNeeded(1000);
  EXPECT_FALSE(window().frameChanged());
  window().destroy();
  EXPECT_FALSE(window().alive());
  EXPECT_EQ(window().borrowFrame(), nullptr);
}

TEST_F(SdlBackendTest, DestroyWaitsForTheFrame) {
  start();
  ASSERT_TRUE(createWindow());
  std::atomic<bool> holding{false};
  std::atomic<bool> returned{false};
  std::thread presenter([&] {
    Frame* frame = window().borrowFrame();
    holding = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    returned = true;
    window().returnFrame(frame);
  });
  while (!holding) std::this_thread::yield();
  window().destroy();
  EXPECT_TRUE(returned);
  presenter.join();
}

TEST_F(SdlBackendTest, PumpTranslatesWindowInput) {
  // Full screen on the 1024 × 768 dummy desktop: the image at 1×, centred
  // at (192, 184).
  start(0);
  ASSERT_TRUE(createWindow(true));
  SDL_Event motion;
  SDL_zero(motion);
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = window().windowId();
  motion.motion.x = 192 + 50;
  motion.motion.y = 184 + 25;
  SDL_PushEvent(&motion);
  Event move = pollFor(EventType::MouseMove);
  EXPECT_EQ(move.x, 50);
  EXPECT_EQ(move.y, 25);

  pushKey(SDLK_a);
  Event key = pollFor(EventType::Key);
  EXPECT_EQ(key.code, 0x41u);
  EXPECT_TRUE(key.flag);

  pushKey(SDLK_RETURN, KMOD_LALT);
  Event command = pollFor(EventType::Command);
  EXPECT_EQ(command.code, kToggleFullScreenCommand);

  pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Event focus = pollFor(EventType::Activate);
  EXPECT_FALSE(focus.flag);

  pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  pollFor(EventType::Close);
}

TEST_F(SdlBackendTest, MaximisingTheFramedWindowAsksForFullScreen) {
  start(1);
  ASSERT_TRUE(createWindow());
  pushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
  EXPECT_EQ(pollFor(EventType::Command).code, kToggleFullScreenCommand);
  window().setFullScreen(true, {640, 480});
  EXPECT_TRUE(window().fullScreen());
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window().sdlWindow(), &width, &height);
  EXPECT_EQ(width, 1024) << "full screen covers the desktop";
  EXPECT_EQ(height, 768);
  window().setFullScreen(false, {640, 400});
  SDL_GetWindowSize(window().sdlWindow(), &width, &height);
  EXPECT_EQ(width, 640) << "and the framed window comes back at its scale";
  EXPECT_EQ(height, 400);
}

// The scale and filter of the last run come back when the command line
// leaves them open; what it gives wins.
TEST_F(SdlBackendTest, TheWindowRemembersItsScaleAndFilter) {
  auto run = [&](int scale, std::optional<bool> linear) {
    BackendOptions options;
    options.configDir = dir_ / "config";
    options.scale = scale;
    options.linearFilter = linear;
    std::string error;
    backend_ = makeSdlBackend(options, error);
    EXPECT_NE(backend_, nullptr) << error;
    const SdlWindowOptions shown = window().options();
    backend_.reset();
    return shown;
  };
  SdlWindowOptions first = run(1, true);
  EXPECT_TRUE(first.linearFilter);
  EXPECT_NE(testing::readFile(dir_ / "config" / "registry.reg").find("WindowFilter"), std::string::npos);
  SdlWindowOptions second = run(0, std::nullopt);
  EXPECT_EQ(second.scale, 1) << "remembered";
  EXPECT_TRUE(second.linearFilter) << "remembered";
  SdlWindowOptions third = run(0, false);
  EXPECT_FALSE(third.linearFilter) << "the command line wins";
  EXPECT_FALSE(run(0, std::nullopt).linearFilter) << "and is remembered in turn";
}

TEST_F(SdlBackendTest, QuitCanBePostedFromAnyThread) {
  start();
  ASSERT_TRUE(createWindow());
  std::thread([&] { pump().postQuit(); }).join();
  Event event = pump().waitEvent();
  while (event.type != EventType::Quit) event = pump().waitEvent();
  SUCCEED();
}

TEST_F(SdlBackendTest, SignalsBecomeASignalMessage) {
  start();
  ASSERT_TRUE(createWindow());
  std::raise(SIGTERM);
  pollFor(EventType::Signal);
}

struct BoxCase {
  const char* name;
  bool withWindow;
  BoxButtons buttons;
  int input;  // 0 Return, 1 Escape, 2 window close
  BoxAnswer expected;
};

class SdlBoxTest : public SdlBackendTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(SdlBoxTest, AnswersFromTheKeyboardOrTheCloseBox) {
  const BoxCase& c = GetParam();
  Platform& platform = start();
  if (c.withWindow) {
    ASSERT_TRUE(createWindow());
  }
  if (c.input == 0) pushKey(SDLK_RETURN);
  if (c.input == 1) pushKey(SDLK_ESCAPE);
  if (c.input == 2) {
    // Whichever window the box is in.
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
  }
  // "終了しますか？" in Shift-JIS.
  BoxAnswer answer = platform.dialogs.messageBox("\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48",
                                                 std::nullopt, c.buttons);
  EXPECT_EQ(answer, c.expected);
  ASSERT_EQ(backend_->boxes().size(), 1u);
  EXPECT_EQ(backend_->boxes()[0].caption, "");
  EXPECT_EQ(backend_->boxes()[0].text, "\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F");
  EXPECT_EQ(backend_->boxes()[0].answer, c.expected);
  if (c.withWindow) {
    EXPECT_TRUE(window().alive());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SdlBoxTest,
    ::testing::Values(BoxCase{"return_yes", true, BoxButtons::YesNo, 0, BoxAnswer::Yes},
                      BoxCase{"escape_no", true, BoxButtons::YesNo, 1, BoxAnswer::No},
                      BoxCase{"close_no", true, BoxButtons::YesNo, 2, BoxAnswer::No},
                      BoxCase{"return_ok", true, BoxButtons::Ok, 0, BoxAnswer::Ok},
                      BoxCase{"escape_ok", true, BoxButtons::Ok, 1, BoxAnswer::Ok},
                      BoxCase{"own_window_ok", false, BoxButtons::Ok, 0, BoxAnswer::Ok},
                      BoxCase{"own_window_close_no", false, BoxButtons::YesNo, 2, BoxAnswer::No}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(SdlBackendTest, FileDialogChoosesTheNamedFileOrCancels) {
  Platform& platform = start();
  ASSERT_TRUE(createWindow());
  testing::writeFile(dir_ / "pic.bmp", "x");
  FileDialogRequest request{FileDialogKind::Open, "\x8a\x4a\x82\xad", "*.bmp", (dir_ / "pic.bmp").string()};
  pushKey(SDLK_RETURN);
  pushKey(SDLK_RETURN, KMOD_NONE, false);
  const FileDialogAnswer chosen = platform.dialogs.fileDialog(request);
  EXPECT_TRUE(chosen.ok);
  EXPECT_EQ(chosen.path, std::filesystem::canonical(dir_ / "pic.bmp").string());
  pushKey(SDLK_ESCAPE);
  EXPECT_FALSE(platform.dialogs.fileDialog(request).ok);
  EXPECT_TRUE(window().alive());
}

// The dialogs' atlas holds what they have shown, no more: each new text
// builds it again before it is drawn, typed characters too.
TEST_F(SdlBackendTest, TheDialogAtlasGrowsWithTheTextsShown) {
  Platform& platform = start();
  ASSERT_TRUE(createWindow());
  if (resolveFontFile({"IPAGothic", "IPA\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"}, "ipag.ttf").empty()) {
    GTEST_SKIP() << "IPA Gothic is not installed (fonts-ipafont-gothic)";
  }
  SdlDialogs dialogs(window(), pump(), platform.codec, platform.files);
  const std::string shut = "\xE7\xB5\x82\xE4\xBA\x86";  // 終了
  const std::string gloom = "\xE9\xAC\xB1";               // 鬱
  const std::string typed = "\xE7\xBA\x8A" "a";           // 纊, an IBM extension, and a half-width letter
  EXPECT_FALSE(dialogs.atlasHolds(shut));

  pushKey(SDLK_RETURN);
  dialogs.messageBox("\x8f\x49\x97\xb9", std::nullopt, BoxButtons::YesNo);  // 終了
  EXPECT_TRUE(dialogs.atlasHolds(shut + "\xE3\x81\xAF\xE3\x81\x84(Y)"));
  EXPECT_FALSE(dialogs.atlasHolds(gloom));  // not the whole code page

  pushKey(SDLK_ESCAPE);
  dialogs.messageBox("\x9f\x54", std::string("\x8f\x49\x97\xb9"), BoxButtons::Ok);  // 鬱, caption 終了
  EXPECT_TRUE(dialogs.atlasHolds(gloom + shut));

  InputDialogRequest request;
  request.kind = InputDialogKind::Text;
  request.maxChars = 4;
  SDL_Event text;
  SDL_zero(text);
  text.type = SDL_TEXTINPUT;
  typed.copy(text.text.text, sizeof(text.text.text) - 1);
  SDL_PushEvent(&text);
  // Escape once the typed character has had frames to show in.
  std::thread later([this] {
    SDL_Delay(300);
    pushKey(SDLK_ESCAPE);
  });
  dialogs.inputDialog(request);
  later.join();
  EXPECT_TRUE(dialogs.atlasHolds("\xE7\xBA\x8A\xEF\xBD\x81"));  // 纊ａ: the field keeps full-width forms
  EXPECT_TRUE(dialogs.atlasHolds(gloom + shut));  // nothing shown before is lost
}

}  // namespace
}  // namespace vantor::platform
