// A headless run that changes the screen with 'W' commands: the end
// state's "screen" and "palette" and the screenshot's size.
#include <fstream>

#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// Width and height from a PNG's IHDR chunk.
std::pair<int, int> pngSize(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  auto word = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
  return {word(16), word(20)};
}

TEST(ScreenRunTest, ScreenCommandsShowInTheEndStateAndTheScreenshot) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    WW 320, 200, 24
    WV 0, 0, 320, 200
    WZ 0, 0
    WX 0, 0, 320, 200
    O
)");
  HeadlessRun run = runHeadless(work, game, {"--screenshot-out", (work / "shot.png").string()});
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  const Json& screen = run.state["screen"];
  EXPECT_EQ(screen["width"].integer(), 320);
  EXPECT_EQ(screen["height"].integer(), 200);
  EXPECT_EQ(screen["depth"].integer(), 24);
  EXPECT_EQ(screen["visible"][2].integer(), 320);
  EXPECT_EQ(screen["visible"][3].integer(), 200);
  const Json& palette = run.state["palette"];
  ASSERT_EQ(palette.array.size(), 256u);
  EXPECT_EQ(palette[15][0].integer(), 255);
  EXPECT_EQ(palette[16][0].integer(), 0);
  EXPECT_EQ(palette[1][0].integer(), 128);  // a static colour kept through the re-creation
  EXPECT_EQ(pngSize(work / "shot.png"), std::make_pair(320, 200));
}

TEST(ScreenRunTest, TheStartScreenIsEightBitsAt640By400) {
  TempDir work;
  std::string game = buildGame(work, "page 1\n    O\n");
  HeadlessRun run = runHeadless(work, game, {"--screenshot-out", (work / "shot.png").string()});
  EXPECT_EQ(run.state["screen"]["depth"].integer(), 8);
  EXPECT_EQ(run.state["screen"]["width"].integer(), 640);
  EXPECT_EQ(pngSize(work / "shot.png"), std::make_pair(640, 400));
}

}  // namespace
}  // namespace vantor::testing
