// The real window under a private X server: vantor36 opens its window with
// the product caption and a 640 × 400 client area showing pictures on 8-
// and 24-bit screens exactly as the headless run of the same game shows them
// in its screenshot (pixel for pixel, at scale 1, under the menu bar), the close box asks
// the quit question in a modal, Return answers Yes, and the run ends with
// reason "quit". Skipped when the X tools are not installed.
#include <gtest/gtest.h>

#include "testkit/game_builder.h"
#include "testkit/picture_images.h"
#include "testkit/picture_png.h"
#include "tests/e2e/x_session.h"
#include "tests/support/run_program.h"
// After gtest: Xlib defines macros (None, Bool, Status) that gtest's own names would meet.
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantor::testing::Child;
using vantor::testing::Geometry;
using vantor::testing::runShell;
using vantor::testing::waitUntil;

constexpr const char* kCaption = "Vantor3.6 Ver.3.14";
constexpr int kMenuBarHeight = 22;  // at scale 1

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
// Counts the pixels of the window's area that differ from `expected` (the
// headless screenshot of the same game).
std::optional<long> differingPixels(const std::string& display, const vantor::testing::TempDir& dir,
                                    const Geometry& window, const vantor::testkit::RgbaImage& expected) {
  std::optional<vantor::testing::RgbImage> image = vantor::testing::screenshot(display, (dir / "shot.ppm").string());
  if (!image || window.x < 0 || window.y < 0 || window.x + window.width > image->width ||
      window.y + window.height > image->height || expected.width != window.width ||
      expected.height != window.height) {
    return std::nullopt;
  }
  long differing = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const unsigned char* p = image->at(x + window.x, y + window.y);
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

class WindowSmoke : public ::testing::TestWithParam<int> {};

TEST_P(WindowSmoke, OpensClosesAndQuits) {
  if (auto tool = vantor::testing::missingTool({"Xvfb", "xdotool", "xwininfo", "import"})) {
    GTEST_SKIP() << *tool << " is not installed (packages xvfb, xdotool, x11-utils, imagemagick)";
  }
  vantor::testing::TempDir dir;
  ASSERT_FALSE(dir.path().empty());

  vantor::testing::XServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  const std::string display = server.display();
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

  std::string id = vantor::testing::findWindow(display, kCaption, std::chrono::seconds(30), engine);
  ASSERT_FALSE(id.empty()) << "no window named " << kCaption;

  Geometry geometry = vantor::testing::windowGeometry(display, id);
  EXPECT_EQ(geometry.header, std::string("\"") + kCaption + "\"");
  EXPECT_EQ(geometry.width, 640);
  // The menu bar is above the image and adds to the window's height.
  EXPECT_EQ(geometry.height, 400 + kMenuBarHeight);
  geometry.y += kMenuBarHeight;
  geometry.height -= kMenuBarHeight;
  EXPECT_TRUE(waitUntil(std::chrono::seconds(10), [&] { return differingPixels(display, dir, geometry, expected) == 0L; }))
      << "the window does not show what the headless run shows";

  ASSERT_TRUE(sendDeleteWindow(display, std::stoul(id)));
  // The quit question is drawn over the game image.
  EXPECT_TRUE(waitUntil(std::chrono::seconds(30),
                        [&] { return differingPixels(display, dir, geometry, expected).value_or(0) > 1000; }))
      << "no quit question appeared";
  runShell("xdotool key --window " + id + " Return 2>/dev/null");
  std::optional<int> status = engine.wait(std::chrono::seconds(10));
  if (!status) {
    // Some servers ignore sent key events: type it through XTEST instead.
    runShell("xdotool mousemove --window " + id + " 10 10 key Return 2>/dev/null");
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
