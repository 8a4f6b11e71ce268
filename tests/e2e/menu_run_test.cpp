// Whole headless runs with selection menus: the script picks an item, and
// the screenshot shows the highlight in the selection window.
#include "testkit/picture_png.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kBlue = 0x0000FF;

uint32_t rgbAt(const testkit::RgbaImage& image, int x, int y) {
  const uint8_t* p = image.at(x, y);
  return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
}

// A blue panel under the selection slot (450, 100)-(599, …), which saves
// no background: the menu stays on the screen after it. The slot is
// cleared black when it opens (B2 asks for that), the rows are white text
// and the highlight a white double outline. v1 = the item chosen, 9 after
// a cancel.
const char* const kGame = R"(
page 1
    CF 430, 80, 190, 120, 252
    B 1, 1, 450, 100, 150, 100, 0
    text "どれにしますか。"
    B 2, 1, 0, 0, 0, 0, 0
    $ first
    text "はじめから"
    $
    $ second
    text "つづきから"
    $
    $ third
    text "おわる"
    $
    ]
    ! v1, 9
    O
first:
    ! v1, 1
    O
second:
    ! v1, 2
    O
third:
    ! v1, 3
    O
)";

TEST(MenuRunTest, TheScriptPicksAnItem) {
  TempDir work;
  std::string game = buildGame(work, kGame);
  HeadlessRun run = runHeadless(work, game, {"--max-time", "600000"}, "key Down\nkey Down\nkey Up\nkey Enter\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "command-failed") << "ended by the final O";
  EXPECT_EQ(run.state["variables"][1].integer(), 2);
  const Json& printed = run.state["printed_text"];
  ASSERT_EQ(printed.array.size(), 1u) << "the item texts are not message text";
  EXPECT_EQ(printed[0].string, "どれにしますか。");
}

TEST(MenuRunTest, ACancelContinuesAfterTheMenu) {
  TempDir work;
  std::string game = buildGame(work, kGame);
  HeadlessRun run = runHeadless(work, game, {"--max-time", "600000"}, "key Space\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["variables"][1].integer(), 9);
}

TEST(MenuRunTest, TheHighlightIsDrawnInTheSelectionWindow) {
  TempDir work;
  std::string game = buildGame(work, kGame);
  HeadlessRun run = runHeadless(work, game, {"--max-time", "600000", "--screenshot-out", (work / "shot.png").string()},
                                "key Down\nkey Enter\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["variables"][1].integer(), 2);
  testkit::RgbaImage image;
  std::string error;
  ASSERT_TRUE(testkit::readPng((work / "shot.png").string(), image, error)) << error;
  ASSERT_EQ(image.width, 640);
  // Item 1's row box is (450, 118)-(599, 137): two white outlines.
  for (auto [x, y] : {std::pair{450, 118}, {599, 137}, {451, 119}, {598, 136}, {520, 118}, {450, 128}}) {
    EXPECT_EQ(rgbAt(image, x, y), kWhite) << "outline at " << x << ", " << y;
  }
  EXPECT_EQ(rgbAt(image, 452, 120), kBlack) << "inside the outlines";
  // Item 0's row box (450, 100)-(599, 119) only where item 1's does not reach.
  EXPECT_EQ(rgbAt(image, 450, 100), kBlack) << "item 0 is not highlighted";
  EXPECT_EQ(rgbAt(image, 599, 155), kBlack) << "the slot's fitted bottom";
  EXPECT_EQ(rgbAt(image, 520, 156), kBlue) << "below the fitted slot";
  EXPECT_EQ(rgbAt(image, 440, 110), kBlue) << "left of the slot";
  // White text pixels in item 2's cell, none right of the longest item.
  int text = 0;
  for (int y = 138; y < 154; ++y) {
    for (int x = 450; x < 498; ++x) text += rgbAt(image, x, y) == kWhite ? 1 : 0;
  }
  EXPECT_GT(text, 20);
}

}  // namespace
}  // namespace vantor::testing
