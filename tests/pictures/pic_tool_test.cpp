// vantor-tool pic, run as a program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/picture_decoder.h"
#include "testkit/picture_png.h"
#include "tests/support/run_program.h"

namespace vantor::testing {
namespace {

// Gives each channel its own pattern, so that a swapped or shifted channel shows: red fills the
// left half, green the odd rows, blue alternate 4 by 4 squares, and alpha rises from left to
// right. The width must be at least 2, because the alpha divides by width - 1; with 16, x = 15
// gives 15 * 255 / 15 = 255.
testkit::RgbaImage sample(int width, int height) {
  auto image = testkit::makeImage(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.at(x, y);
      p[0] = static_cast<uint8_t>(x < width / 2 ? 255 : 0);
      p[1] = static_cast<uint8_t>((y % 2) * 255);
      p[2] = static_cast<uint8_t>(((x / 4 + y / 4) % 2) * 255);
      p[3] = static_cast<uint8_t>(x * 255 / (width - 1));
    }
  }
  return image;
}

class PicToolTest : public ::testing::Test {
 protected:
  // Keeps only the exit status; a test that needs the output calls runProgram itself.
  int tool(std::vector<std::string> args) { return runProgram(VANTOR_TOOL, std::move(args)).status; }
  std::string path(const char* name) { return (work_ / name).string(); }
  TempDir work_;
};

TEST_F(PicToolTest, EveryFormatRoundTripsThroughPng) {
  std::string error;
  auto image = sample(16, 8);
  ASSERT_TRUE(testkit::writePng(path("in.png"), image, true, error)) << error;
  for (const char* format : {"pm8", "pm16", "planar", "bmp8", "bmp24"}) {
    std::string out = path(format);
    // The x of 8 suits the planar format too, which counts x in steps of eight pixels.
    ASSERT_EQ(tool({"pic", "frompng", path("in.png"), out, "--format", format, "--x", "8", "--y", "2"}), 0) << format;
    ASSERT_EQ(tool({"pic", "info", out}), 0) << format;
    ASSERT_EQ(tool({"pic", "topng", out, out + ".png"}), 0) << format;
    testkit::RgbaImage back;
    ASSERT_TRUE(testkit::readPng(out + ".png", back, error)) << error;
    ASSERT_EQ(back.width, 16);
    ASSERT_EQ(back.height, 8);
    // Red is 255 or 0 in every format; PM 16-bit keeps the alpha.
    EXPECT_EQ(back.at(0, 3)[0], 255) << format;
    EXPECT_EQ(back.at(15, 3)[0], 0) << format;
    if (std::string(format) == "pm16") {
      EXPECT_EQ(back.at(0, 0)[3], 0);
      EXPECT_EQ(back.at(15, 0)[3], 255);
    }
  }
  auto planar = runProgram(VANTOR_TOOL, {"pic", "info", path("planar")});
  EXPECT_NE(planar.out.find("format planar"), std::string::npos) << planar.out;
  EXPECT_NE(planar.out.find("x 8"), std::string::npos);
}

// Status 2 stands for a command line that cannot be used, 1 for a file that is missing or cannot
// be decoded, and 0 for success, which includes help.
TEST_F(PicToolTest, ExitStatuses) {
  EXPECT_EQ(tool({"pic", "--help"}), 0);
  EXPECT_EQ(tool({"pic", "frompng", "--help"}), 0);
  EXPECT_EQ(tool({"pic"}), 2);
  EXPECT_EQ(tool({"pic", "paint"}), 2);
  EXPECT_EQ(tool({"pic", "info"}), 2);
  // The unknown format gives 2, not the 1 that a missing input gives further down.
  EXPECT_EQ(tool({"pic", "frompng", "a.png", "b", "--format", "gif"}), 2);
  EXPECT_EQ(tool({"pic", "info", path("missing")}), 1);
  // The temporary stream closes at the end of the statement, so the bytes are written before the
  // tool opens the file.
  std::ofstream(path("junk")) << "not a picture at all";
  EXPECT_EQ(tool({"pic", "info", path("junk")}), 1);
  EXPECT_EQ(tool({"pic", "topng", path("junk"), path("junk.png")}), 1);
  EXPECT_EQ(tool({"pic", "frompng", path("missing.png"), path("x"), "--format", "pm8"}), 1);
}

}  // namespace
}  // namespace vantor::testing
