// The real window under a private X server, played with real X events as
// a player plays: one tap of Space, an arrow or the right button (80 ms)
// turns one page, Alt alone turns none, a click of zero length still
// counts. Skipped when the X tools are not installed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testkit/game_builder.h"
#include "tests/e2e/x_session.h"
#include "tests/support/json.h"
#include "tests/support/run_program.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kCaption = "Vantor3.6 Ver.3.14";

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
    if (!engine.start(args, {"DISPLAY=" + server_.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                             "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string(),
                             "ASAN_OPTIONS=detect_leaks=0"})) {
      ADD_FAILURE() << "vantor36 did not start";
      return {};
    }
    return findWindow(server_.display(), kCaption, 30s, engine);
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

}  // namespace
}  // namespace vantor::testing
