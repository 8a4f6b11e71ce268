// The real window under a private X server: vantor36 opens its window with
// the product caption and a 640 × 400 client area showing pictures on 8-
// and 24-bit screens exactly as the headless run of the same game shows them
// in its screenshot (pixel for pixel, at scale 1), the close box asks
// the quit question in a modal, Return answers Yes, and the run ends with
// reason "quit". Skipped when the X tools are not installed.
#include <gtest/gtest.h>

#include "testkit/game_builder.h"
#include "testkit/picture_images.h"
#include "testkit/picture_png.h"
#include "tests/support/run_program.h"
// After gtest: Xlib defines macros (None, Bool, Status) that gtest's own names would meet.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kCaption = "Vantor3.6 Ver.3.14";

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A child process, killed and reaped when the test leaves early.
class Child {
 public:
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
             const posix_spawn_file_actions_t* actions = nullptr) {
    auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(),
                                  [&](const std::string& extra) { return name(extra) == name(*e); });
      if (!replaced) env.emplace_back(*e);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    return posix_spawnp(&pid_, argv[0], actions, nullptr, argv.data(), envp.data()) == 0;
  }
  // The exit status once the child ended within `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (pid_ > 0) {
      int status = 0;
      pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (Clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// A game that shows a PM 8-bit picture and a 24-bit bitmap on a screen of
// the given depth, draws a few primitives over them, then idles polling the
// input until the player quits.
std::string picturesGame(int depth) {
  return "page 1\n"
         "    WW 640, 400, " + std::to_string(depth) + "\n"
         "    WV 0, 0, 640, 400\n"
         "    G 0x00, 1\n"
         "    J 0x00, 320, 150\n"
         "    G 0x00, 2\n"
         "    CB 20, 20, 600, 360, 255\n"
         "    CL 0, 399, 639, 0, 3\n"
         "idle:\n"
         "    IK 6\n"
         "    @ idle\n";
}

// A 256 × 160 image of colour bands and a gradient.
vantor::testkit::RgbaImage bandsImage(int seed) {
  vantor::testkit::RgbaImage image = vantor::testkit::makeImage(256, 160);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint8_t* p = image.at(x, y);
      p[0] = static_cast<uint8_t>((x / 32) * 36 + seed * 20);
      p[1] = static_cast<uint8_t>(y * 255 / 159);
      p[2] = static_cast<uint8_t>(((x + y) / 16 % 2) * 200 + seed);
      p[3] = 255;
    }
  }
  return image;
}

bool writePicturesGame(const fs::path& directory, int depth, std::string& error) {
  vantor::testkit::GameFiles files;
  vantor::testkit::AssemblyResult assembled = vantor::testkit::assembleScenario(picturesGame(depth), "pictures.vsa");
  if (!assembled.ok()) {
    error = vantor::testkit::describe(assembled.errors.front());
    return false;
  }
  files.pages = assembled.pages;
  vantor::testkit::PictureOptions options;
  options.x = 40;
  options.y = 40;
  files.pictures[1] = vantor::testkit::encodePicture(bandsImage(0), vantor::testkit::PictureKind::Pm8, options, error);
  options = {};
  files.pictures[2] = vantor::testkit::encodePicture(bandsImage(3), vantor::testkit::PictureKind::Bitmap24, options, error);
  if (files.pictures[1].empty() || files.pictures[2].empty()) return false;
  return vantor::testkit::writeGame(directory, files, error);
}
struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

// Reads a binary PPM (P6, maxval 255).
std::optional<Image> readPpm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  Image image;
  in >> magic >> image.width >> image.height >> maxval;
  if (magic != "P6" || maxval != 255 || image.width <= 0 || image.height <= 0) return std::nullopt;
  in.get();
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  if (in.gcount() != static_cast<std::streamsize>(image.rgb.size())) return std::nullopt;
  return image;
}

struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
  std::string header;
};

Geometry windowGeometry(const std::string& id) {
  Geometry geometry;
  std::string info = run("xwininfo -id " + id + " 2>/dev/null");
  std::smatch m;
  if (std::regex_search(info, m, std::regex("Absolute upper-left X:\\s+(-?\\d+)"))) geometry.x = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Absolute upper-left Y:\\s+(-?\\d+)"))) geometry.y = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Width:\\s+(\\d+)"))) geometry.width = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Height:\\s+(\\d+)"))) geometry.height = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Window id: \\S+ (\"[^\"]*\")"))) geometry.header = m[1];
  return geometry;
}

// Counts the pixels of the window's area that differ from `expected` (the
// headless screenshot of the same game).
std::optional<long> differingPixels(const vantor::testing::TempDir& dir, const Geometry& window,
                                    const vantor::testkit::RgbaImage& expected) {
  fs::path shot = dir / "shot.ppm";
  run("import -window root -depth 8 ppm:" + shot.string() + " 2>/dev/null");
  std::optional<Image> image = readPpm(vantor::testing::readFile(shot));
  if (!image || window.x < 0 || window.y < 0 || window.x + window.width > image->width ||
      window.y + window.height > image->height || expected.width != window.width ||
      expected.height != window.height) {
    return std::nullopt;
  }
  long differing = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const unsigned char* p =
          &image->rgb[(static_cast<size_t>(y + window.y) * image->width + (x + window.x)) * 3];
      const uint8_t* q = expected.at(x, y);
      if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differing;
    }
  }
  return differing;
}

// The window manager's close request, as a window manager sends it.
bool sendDeleteWindow(const std::string& display, unsigned long window) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(connection, window, False, NoEventMask, &event);
  XFlush(connection);
  XCloseDisplay(connection);
  return sent != 0;
}

template <typename Predicate>
bool waitUntil(std::chrono::milliseconds timeout, Predicate done) {
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

class WindowSmoke : public ::testing::TestWithParam<int> {};

TEST_P(WindowSmoke, OpensClosesAndQuits) {
  for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "import"}) {
    if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed (packages xvfb, xdotool, x11-utils, imagemagick)";
  }
  vantor::testing::TempDir dir;
  ASSERT_FALSE(dir.path().empty());

  // The X server picks a free display and tells us its number.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Child server;
  bool started = server.start({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                              &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  ASSERT_TRUE(started);
  std::string number;
  pollfd readable{fds[0], POLLIN, 0};
  auto deadline = Clock::now() + std::chrono::seconds(20);
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    if (::poll(&readable, 1, 200) <= 0) continue;
    char c;
    if (::read(fds[0], &c, 1) != 1) break;
    number += c;
  }
  ::close(fds[0]);
  ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
  std::string display = ":" + number.substr(0, number.find('\n'));
  ::setenv("DISPLAY", display.c_str(), 1);

  std::string error;
  ASSERT_TRUE(writePicturesGame(dir / "game", GetParam(), error)) << error;
  // What the player must see: the headless run's screenshot of the same game.
  vantor::testing::ProgramResult headless = vantor::testing::runProgram(
      VANTOR_BINARY, {"--headless", "--max-steps", "200", "--config-dir", (dir / "headless-config").string(),
                      "--screenshot-out", (dir / "headless.png").string(), (dir / "game").string()});
  ASSERT_EQ(headless.status, 0) << headless.err;
  vantor::testkit::RgbaImage expected;
  ASSERT_TRUE(vantor::testkit::readPng((dir / "headless.png").string(), expected, error)) << error;
  long shown = 0;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const uint8_t* p = expected.at(x, y);
      if (p[0] != 0 || p[1] != 0 || p[2] != 0) ++shown;
    }
  }
  // At least the 8-bit picture (a 24-bit bitmap is not drawn on 8-bit screens).
  ASSERT_GT(shown, 256 * 150) << "the headless run did not show the pictures";
  fs::create_directories(dir / "runtime");
  fs::permissions(dir / "runtime", fs::perms::owner_all);
  fs::path state = dir / "state.json";
  Child engine;
  ASSERT_TRUE(engine.start({VANTOR_BINARY, "--scale", "1", "--config-dir", (dir / "config").string(), "--state-out",
                            state.string(), (dir / "game").string()},
                           {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "WAYLAND_DISPLAY=",
                            "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "ASAN_OPTIONS=detect_leaks=0"}));

  std::string id;
  ASSERT_TRUE(waitUntil(std::chrono::seconds(30), [&] {
    std::istringstream found(run(std::string("xdotool search --name '") + kCaption + "' 2>/dev/null"));
    std::getline(found, id);
    return !id.empty() || !engine.running();
  }));
  ASSERT_FALSE(id.empty()) << "no window named " << kCaption;

  Geometry geometry = windowGeometry(id);
  EXPECT_EQ(geometry.header, std::string("\"") + kCaption + "\"");
  EXPECT_EQ(geometry.width, 640);
  EXPECT_EQ(geometry.height, 400);
  EXPECT_TRUE(waitUntil(std::chrono::seconds(10), [&] { return differingPixels(dir, geometry, expected) == 0L; }))
      << "the window does not show what the headless run shows";

  ASSERT_TRUE(sendDeleteWindow(display, std::stoul(id)));
  // The quit question is drawn over the game image.
  EXPECT_TRUE(waitUntil(std::chrono::seconds(30),
                        [&] { return differingPixels(dir, geometry, expected).value_or(0) > 1000; }))
      << "no quit question appeared";
  run("xdotool key --window " + id + " Return 2>/dev/null");
  std::optional<int> status = engine.wait(std::chrono::seconds(10));
  if (!status) {
    // Some servers ignore sent key events: type it through XTEST instead.
    run("xdotool mousemove --window " + id + " 10 10 key Return 2>/dev/null");
    status = engine.wait(std::chrono::seconds(20));
  }
  ASSERT_TRUE(status.has_value()) << "vantor36 did not end";
  EXPECT_EQ(*status, 0);
  std::string json = vantor::testing::readFile(state);
  EXPECT_TRUE(std::regex_search(json, std::regex("\"reason\"\\s*:\\s*\"quit\""))) << json;
}

INSTANTIATE_TEST_SUITE_P(Depths, WindowSmoke, ::testing::Values(8, 24),
                         [](const auto& info) { return std::to_string(info.param) + "Bit"; });

}  // namespace
