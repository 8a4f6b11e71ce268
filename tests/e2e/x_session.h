// A private X server for tests of the real window: Xvfb on a free display,
// child processes that are killed when a test leaves early, and the X
// tools (xdotool, xwininfo, import) that act as the player and look at the
// screen.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/types.h>

namespace vantor::testing {

using SteadyClock = std::chrono::steady_clock;

bool onPath(const std::string& program);
// The first of `tools` that is not installed, if any.
std::optional<std::string> missingTool(const std::vector<std::string>& tools);

// Runs a shell command and gives its standard output.
std::string runShell(const std::string& command);

// A child process, killed and reaped when the object goes.
class Child {
 public:
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
             const posix_spawn_file_actions_t* actions = nullptr);
  // The exit status once the child ended within `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  bool running();
  void signal(int number);
  ~Child();

 private:
  pid_t pid_ = -1;
};

// Xvfb with one screen of the given size; `display` is ":N".
class XServer {
 public:
  bool start(const std::string& screen = "1280x1024x24");
  const std::string& display() const { return display_; }

 private:
  Child server_;
  std::string display_;
};

struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
  std::string header;
};
Geometry windowGeometry(const std::string& display, const std::string& id);
// The first window whose name matches `name`, waiting up to `timeout`;
// empty when none appeared or `alive` turned false.
std::string findWindow(const std::string& display, const std::string& name, std::chrono::milliseconds timeout,
                       Child& owner);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};
// The whole screen as the player sees it.
std::optional<RgbImage> screenshot(const std::string& display, const std::string& ppmPath);

template <typename Predicate>
bool waitUntil(std::chrono::milliseconds timeout, Predicate done) {
  auto deadline = SteadyClock::now() + timeout;
  while (SteadyClock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace vantor::testing
