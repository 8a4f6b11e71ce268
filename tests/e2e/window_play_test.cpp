// The real window under a private X server, played with real X events as
// a player plays: one tap of Space, an arrow or the right button (80 ms)
// turns one page, Alt alone turns none, a click of zero length still
// counts. Skipped when the X tools are not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testkit/game_builder.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/x_session.h"
#include "tests/support/json.h"
#include "tests/support/run_program.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kCaption = "Vantor3.6 Ver.3.14";
constexpr int kMenuBarHeight = 22;  // at scale 1; it grows with the scale

// Pages of text, each ended by the guarded key wait of 'A'; v1 counts the
// pages turned.
constexpr const char* kPagesGame =
    "page 1\n"
    "loop:\n"
    "    text \"\xE3\x81\xBA\xE3\x83\xBC\xE3\x81\x98\"\n"
    "    A\n"
    "    ! v1, v1 + 1\n"
    "    @ loop\n";

class WindowPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto tool = missingTool({"Xvfb", "xdotool", "xwininfo"})) {
      GTEST_SKIP() << *tool << " is not installed (packages xvfb, xdotool, x11-utils)";
    }
    ASSERT_FALSE(dir_.path().empty());
    fs::create_directories(dir_ / "runtime");
    fs::permissions(dir_ / "runtime", fs::perms::owner_all);
  }

  bool startServer(const std::string& screen = "1280x1024x24") { return server_.start(screen); }

  // Starts vantor36 on the game; the window id, empty when none appeared.
  std::string launch(Child& engine, const std::string& source, const std::vector<std::string>& options) {
    std::string error;
    if (!testkit::writeGameFromAssembly(dir_ / "game", source, "game.vsa", error)) {
      ADD_FAILURE() << error;
      return {};
    }
    std::vector<std::string> args{VANTOR_BINARY, "--config-dir", (dir_ / "config").string(), "--state-out",
                                  (dir_ / "state.json").string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back((dir_ / "game").string());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool started =
        engine.start(args, {"DISPLAY=" + server_.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                            "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string(),
                            "ASAN_OPTIONS=detect_leaks=0"},
                     &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (!started) {
      ADD_FAILURE() << "vantor36 did not start";
      return {};
    }
    std::string id = findWindow(server_.display(), kCaption, 30s, engine);
    if (id.empty()) ADD_FAILURE() << "vantor36 showed no window; it wrote:\n" << readFile(dir_ / "stderr.txt");
    return id;
  }

  void xdotool(const std::string& arguments) {
    runShell("DISPLAY=" + server_.display() + " xdotool " + arguments + " 2>/dev/null");
  }
  // A key (X key name) or button ("button N") held for `hold`.
  void tap(const std::string& what, std::chrono::milliseconds hold = 80ms) {
    const bool button = what.rfind("button ", 0) == 0;
    xdotool(std::string(button ? "mousedown " : "keydown ") + (button ? what.substr(7) : what));
    std::this_thread::sleep_for(hold);
    xdotool(std::string(button ? "mouseup " : "keyup ") + (button ? what.substr(7) : what));
  }

  // Ends the run as a signal does and gives its end state.
  Json endState(Child& engine) {
    engine.signal(SIGTERM);
    EXPECT_TRUE(engine.wait(20s).has_value()) << "vantor36 did not end";
    std::optional<Json> state = parseJson(readFile(dir_ / "state.json"));
    EXPECT_TRUE(state.has_value()) << "no end state";
    return state.value_or(Json{});
  }

  TempDir dir_;
  XServer server_;
};

// The game image filled white, then polls until the run ends.
constexpr const char* kWhiteGame =
    "page 1\n"
    "    WW 640, 400, 8\n"
    "    WV 0, 0, 640, 400\n"
    "    CF 0, 0, 640, 400, 255\n"
    "idle:\n"
    "    IK 6\n"
    "    @ idle\n";

bool white(const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }
bool black(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// Where the white image lies on the screen: the first and last white row
// and column through the screen's centre lines.
struct Seen {
  int top = -1, bottom = -1, left = -1, right = -1;
};
Seen whiteImage(const RgbImage& shot) {
  Seen seen;
  const int cx = shot.width / 2;
  const int cy = shot.height / 2;
  for (int y = 0; y < shot.height; ++y) {
    if (!white(shot.at(cx, y))) continue;
    if (seen.top < 0) seen.top = y;
    seen.bottom = y;
  }
  for (int x = 0; x < shot.width; ++x) {
    if (!white(shot.at(x, cy))) continue;
    if (seen.left < 0) seen.left = x;
    seen.right = x;
  }
  return seen;
}

TEST_F(WindowPlay, ScaleLargerThanTheDesktopIsCutToWhatFits) {
  ASSERT_TRUE(startServer()) << "Xvfb did not start";
  Child engine;
  const std::string id = launch(engine, kWhiteGame, {"--scale", "3"});
  ASSERT_FALSE(id.empty()) << "no window named " << kCaption;
  const Geometry geometry = windowGeometry(server_.display(), id);
  EXPECT_EQ(geometry.width, 1280);
  EXPECT_EQ(geometry.height, 800 + 2 * kMenuBarHeight);
  EXPECT_GE(geometry.x, 0);
  EXPECT_GE(geometry.y, 0);
  endState(engine);
  EXPECT_NE(readFile(dir_ / "stderr.txt").find("--scale 3 does not fit the desktop (1280 x 1024): using 2"),
            std::string::npos)
      << readFile(dir_ / "stderr.txt");
}

// Without a window manager nobody makes the window full-screen for us:
// it covers the desktop itself, the image whole and centred.
TEST_F(WindowPlay, FullScreenWithoutAWindowManagerCoversTheDesktop) {
  if (missingTool({"import"})) GTEST_SKIP() << "import is not installed (package imagemagick)";
  ASSERT_TRUE(startServer()) << "Xvfb did not start";
  Child engine;
  const std::string id = launch(engine, kWhiteGame, {"--fullscreen"});
  ASSERT_FALSE(id.empty()) << "no window named " << kCaption;
  Seen seen;
  const bool shown = waitUntil(10s, [&] {
    const Geometry geometry = windowGeometry(server_.display(), id);
    std::optional<RgbImage> shot = screenshot(server_.display(), (dir_ / "shot.ppm").string());
    if (!shot || geometry.width != 1280 || geometry.height != 1024) return false;
    seen = whiteImage(*shot);
    return seen.top == 112 && black(shot->at(640, 111)) && black(shot->at(640, 912));
  });
  EXPECT_TRUE(shown) << "white rows " << seen.top << " to " << seen.bottom;
  EXPECT_EQ(seen.bottom, 911);
  EXPECT_EQ(seen.left, 0);
  EXPECT_EQ(seen.right, 1279);

  // Alt+Enter: back to the framed window at 2×, and full screen again.
  xdotool("key --clearmodifiers alt+Return");
  EXPECT_TRUE(waitUntil(10s, [&] {
    const Geometry geometry = windowGeometry(server_.display(), id);
    return geometry.width == 1280 && geometry.height == 800 + 2 * kMenuBarHeight;
  })) << "Alt+Enter did not leave full screen";
  xdotool("key --clearmodifiers alt+Return");
  EXPECT_TRUE(waitUntil(10s, [&] {
    const Geometry geometry = windowGeometry(server_.display(), id);
    return geometry.x == 0 && geometry.y == 0 && geometry.width == 1280 && geometry.height == 1024;
  })) << "Alt+Enter did not enter full screen again";
  endState(engine);
}

// The player resizes the window: the image at the largest integer scale
// that fits under the menu bar, centred, or with `--scale fit` as large as
// it fits.
TEST_F(WindowPlay, AResizedWindowShowsTheImageCentred) {
  if (missingTool({"import"})) GTEST_SKIP() << "import is not installed (package imagemagick)";
  ASSERT_TRUE(startServer()) << "Xvfb did not start";
  struct Case {
    const char* scale;
    Seen expected;
  };
  // Under the menu bar's 22 rows.
  for (Case c : {Case{"1", {161, 560, 180, 819}}, Case{"fit", {48, 672, 0, 999}}}) {
    Child engine;
    const std::string id = launch(engine, kWhiteGame, {"--scale", c.scale});
    ASSERT_FALSE(id.empty()) << "no window named " << kCaption;
    xdotool("windowmove " + id + " 0 0 windowsize " + id + " 1000 700");
    Seen seen;
    const bool shown = waitUntil(10s, [&] {
      std::optional<RgbImage> shot = screenshot(server_.display(), (dir_ / "shot.ppm").string());
      if (!shot) return false;
      // The window's part of the screen.
      RgbImage part;
      part.width = 1000;
      part.height = 700;
      for (int y = 0; y < 700; ++y) {
        const unsigned char* row = shot->at(0, y);
        part.rgb.insert(part.rgb.end(), row, row + 1000 * 3);
      }
      seen = whiteImage(part);
      return seen.top == c.expected.top && seen.bottom == c.expected.bottom && seen.left == c.expected.left &&
             seen.right == c.expected.right;
    });
    EXPECT_TRUE(shown) << c.scale << ": white rows " << seen.top << " to " << seen.bottom << ", columns " << seen.left
                       << " to " << seen.right;
    endState(engine);
  }
}

// On a 640 × 480 desktop the framed window does not fit: the game says so
// and starts full-screen, the image 40 rows from the top.
TEST_F(WindowPlay, ASmallDesktopSwitchesToFullScreen) {
  if (missingTool({"import"})) GTEST_SKIP() << "import is not installed (package imagemagick)";
  ASSERT_TRUE(startServer("640x480x24")) << "Xvfb did not start";
  Child engine;
  // The box comes first, in a window of its own: Return answers it.
  std::string id = launch(engine, kWhiteGame, {});
  ASSERT_FALSE(id.empty());
  Seen seen;
  const bool shown = waitUntil(20s, [&] {
    xdotool("key Return");
    std::optional<RgbImage> shot = screenshot(server_.display(), (dir_ / "shot.ppm").string());
    if (!shot) return false;
    seen = whiteImage(*shot);
    return seen.top == 40 && seen.bottom == 439 && seen.left == 0 && seen.right == 639;
  });
  EXPECT_TRUE(shown) << "white rows " << seen.top << " to " << seen.bottom;
  Json state = endState(engine);
  ASSERT_GE(state["message_boxes"].array.size(), 1u);
  // "…不足の為、…": the screen is too small.
  EXPECT_NE(state["message_boxes"][0]["text"].string.find("\xE4\xB8\x8D\xE8\xB6\xB3"), std::string::npos);
}

TEST_F(WindowPlay, OneTapTurnsOnePage) {
  ASSERT_TRUE(startServer()) << "Xvfb did not start";
  Child engine;
  const std::string id = launch(engine, kPagesGame, {"--scale", "1"});
  ASSERT_FALSE(id.empty()) << "no window named " << kCaption;
  xdotool("mousemove --window " + id + " 100 100");
  // The player reads the first page for longer than the guard's 600 ms.
  std::this_thread::sleep_for(1500ms);
  int expected = 0;
  for (const char* what : {"space", "Right", "button 3", "space"}) {
    tap(what);
    ++expected;
    std::this_thread::sleep_for(800ms);
  }
  // Alt is no key of the game; a click whose press and release come
  // together is one.
  tap("Alt_L");
  std::this_thread::sleep_for(800ms);
  xdotool("click 3");
  ++expected;
  std::this_thread::sleep_for(800ms);
  Json state = endState(engine);
  EXPECT_EQ(state["variables"][1].integer(), expected) << "pages turned";
}

// The menu bar as a player uses it: a click on "画像取込(&G)..." opens the
// save dialog with the proposed name, Return saves the screen there, and
// the game never sees the click or the key; Alt+Enter there and back puts
// the window where it was, its size kept.
TEST_F(WindowPlay, TheMenuBarCapturesAndFullScreenComesBackInPlace) {
  // The first dialog of a run builds its glyph atlas first, which takes
  // seconds with AddressSanitizer on a busy machine: the Return below
  // would reach the game before the dialog opened.
  if (kAddressSanitizer) GTEST_SKIP() << "the first dialog opens too slowly with AddressSanitizer";
  ASSERT_TRUE(startServer()) << "Xvfb did not start";
  Child engine;
  const std::string id = launch(engine, kPagesGame, {"--scale", "1"});
  ASSERT_FALSE(id.empty()) << "no window named " << kCaption;
  xdotool("windowmove " + id + " 100 60");
  ASSERT_TRUE(waitUntil(10s, [&] { return windowGeometry(server_.display(), id).x == 100; }));
  const Geometry framed = windowGeometry(server_.display(), id);
  EXPECT_EQ(framed.height, 400 + kMenuBarHeight);

  xdotool("mousemove --window " + id + " 40 10 click 1");
  std::this_thread::sleep_for(4000ms);  // the dialog's glyph atlas is built first
  xdotool("key Return");
  const fs::path capture = dir_ / "game" / "QUCG0000.BMP";
  EXPECT_TRUE(waitUntil(10s, [&] { return fs::exists(capture) && fs::file_size(capture) == 1078 + 256000; }))
      << "no capture was saved";

  xdotool("key --clearmodifiers alt+Return");
  EXPECT_TRUE(waitUntil(10s, [&] { return windowGeometry(server_.display(), id).width == 1280; }))
      << "Alt+Enter did not enter full screen";
  xdotool("key --clearmodifiers alt+Return");
  Geometry back;
  EXPECT_TRUE(waitUntil(10s, [&] {
    back = windowGeometry(server_.display(), id);
    return back.x == framed.x && back.y == framed.y && back.width == framed.width && back.height == framed.height;
  })) << "back at " << back.x << "," << back.y << " " << back.width << "x" << back.height;
  Json state = endState(engine);
  EXPECT_EQ(state["variables"][1].integer(), 0) << "the game saw the menu's click or key";
}

}  // namespace
}  // namespace vantor::testing
