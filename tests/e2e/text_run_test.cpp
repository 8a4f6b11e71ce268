// Headless runs that print Japanese text into the message window: where
// the glyphs land in the screenshot, the runs recorded as printed, a page
// that fills and waits for a key, and decorations.
#include "core/command_set.h"
#include "testkit/picture_png.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// Colours of the static palette entries the scenarios use.
constexpr uint32_t kWhite = 0xFFFFFF;  // 255: the default text colour
constexpr uint32_t kRed = 0xFF0000;    // 249
constexpr uint32_t kBlue = 0x0000FF;   // 252
constexpr uint32_t kBlack = 0;         // 0: the default fill colour

uint32_t rgbAt(const testkit::RgbaImage& image, int x, int y) {
  const uint8_t* p = image.at(x, y);
  return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
}

// Inclusive bounds, as the slot commands give them.
struct Box {
  int left, top, right, bottom;
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Where pixels of one colour lie in a screenshot.
struct ColourSpread {
  int count = 0;
  int outside = 0;  // pixels outside `within`
  Box bounds{1 << 20, 1 << 20, -1, -1};
};

ColourSpread spreadOf(const testkit::RgbaImage& image, uint32_t rgb, const Box& within) {
  ColourSpread spread;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (rgbAt(image, x, y) != rgb) continue;
      ++spread.count;
      if (!within.contains(x, y)) ++spread.outside;
      spread.bounds = {std::min(spread.bounds.left, x), std::min(spread.bounds.top, y),
                       std::max(spread.bounds.right, x), std::max(spread.bounds.bottom, y)};
    }
  }
  return spread;
}

struct TextRun {
  HeadlessRun run;
  testkit::RgbaImage image;
};

TextRun runWithScreenshot(const std::string& source, const std::string& script = "") {
  TempDir work;
  TextRun result;
  const std::string game = buildGame(work, source);
  result.run = runHeadless(work, game, {"--screenshot-out", (work / "shot.png").string()}, script);
  std::string error;
  EXPECT_TRUE(testkit::readPng((work / "shot.png").string(), result.image, error)) << error;
  return result;
}

std::vector<std::string> printedRuns(const HeadlessRun& run) {
  std::vector<std::string> runs;
  for (const Json& entry : run.state["printed_text"].array) runs.push_back(entry.string);
  return runs;
}

// A blue screen, message window slot 1 at (40, 40)–(439, 129), opened and
// cleared in the fill colour (black), two lines of text in white.
std::string twoLinesAt(int depth) {
  std::string screen = depth == 8 ? "" : "    WW 640, 400, " + std::to_string(depth) + "\n    WV 0, 0, 640, 400\n";
  return "page 1\n" + screen + R"(
    CF 0, 0, 640, 400, 252
    B 3, 1, 40, 40, 400, 90, 0
    B 4, 1, 0, 0, 0, 0, 0
    text "日本語のテキスト"
    R
    text "ｱｲｳ ｴｵ、漢字"
    O
)";
}

TEST(TextRunTest, GlyphsLandInsideTheSlotOnly) {
  const Box slot{40, 40, 439, 129};
  for (int depth : {8, 24}) {
    SCOPED_TRACE(depth);
    TextRun r = runWithScreenshot(twoLinesAt(depth));
    ASSERT_EQ(r.run.program.status, 0) << r.run.program.err;
    EXPECT_EQ(r.run.state["reason"].string, "command-failed") << "ended by the final O";
    ASSERT_EQ(r.image.width, 640);
    ASSERT_EQ(r.image.height, 400);
    const ColourSpread white = spreadOf(r.image, kWhite, slot);
    EXPECT_GT(white.count, 400) << "two lines of glyphs";
    EXPECT_EQ(white.outside, 0);
    // The first line's cell starts at the slot's left edge, 2 pixels below
    // its top; the second line lies 18 pixels lower; nothing is drawn
    // below the second line's cell.
    EXPECT_LT(white.bounds.left, 44);
    EXPECT_GE(white.bounds.top, 42);
    EXPECT_LT(white.bounds.top, 46);
    EXPECT_LT(white.bounds.bottom, 42 + 18 + 16);
    EXPECT_GT(white.bounds.bottom, 42 + 18);
    // Nine full-width characters on the second line: 144 pixels.
    EXPECT_LT(white.bounds.right, 40 + 144 + 1);
    // The slot was cleared in black, the rest stays blue.
    EXPECT_EQ(rgbAt(r.image, 439, 129), kBlack);
    EXPECT_EQ(rgbAt(r.image, 440, 129), kBlue);
    EXPECT_EQ(rgbAt(r.image, 39, 40), kBlue);
    EXPECT_EQ(spreadOf(r.image, kBlack, slot).outside, 0);
  }
}

TEST(TextRunTest, PrintedTextIsRecordedAfterTheWidthConversion) {
  TextRun r = runWithScreenshot(twoLinesAt(8));
  ASSERT_EQ(r.run.program.status, 0) << r.run.program.err;
  // Half-width katakana print as full-width hiragana, the blank as the
  // full-width blank; everything else as written.
  const std::vector<std::string> expected = {"日本語のテキスト", "あいう　えお、漢字"};
  EXPECT_EQ(printedRuns(r.run), expected);
}

// Four lines fill the default slot (100, 300)–(499, 389): the fifth line's
// text waits for a key, then starts a fresh page.
constexpr const char* kFivePages = R"(
page 1
    text "一行目"
    R
    text "二行目"
    R
    text "三行目"
    R
    text "四行目"
    R
    text "五行目"
    O
)";

TEST(TextRunTest, AFullPageWaitsForAKeyThenStartsAgain) {
  const Box firstLine{100, 302, 499, 317};
  TextRun pressed = runWithScreenshot(kFivePages, "key Enter\n");
  ASSERT_EQ(pressed.run.program.status, 0) << pressed.run.program.err;
  EXPECT_EQ(pressed.run.state["reason"].string, "command-failed");
  const std::vector<std::string> all = {"一行目", "二行目", "三行目", "四行目", "五行目"};
  EXPECT_EQ(printedRuns(pressed.run), all);
  // The page was cleared before the fifth line: it alone is on the screen,
  // in the first line's place.
  const ColourSpread white = spreadOf(pressed.image, kWhite, firstLine);
  EXPECT_GT(white.count, 50);
  EXPECT_EQ(white.outside, 0);

  // Without a key the run ends in that wait, the page still full.
  TextRun waiting = runWithScreenshot(kFivePages);
  ASSERT_EQ(waiting.run.program.status, 0) << waiting.run.program.err;
  EXPECT_EQ(waiting.run.state["reason"].string, "script-exhausted");
  EXPECT_EQ(printedRuns(waiting.run), std::vector<std::string>(all.begin(), all.begin() + 4));
  const ColourSpread four = spreadOf(waiting.image, kWhite, {100, 302, 499, 389});
  EXPECT_EQ(four.outside, 0);
  EXPECT_GT(four.bounds.bottom, 356);  // the fourth line's cell: 356 to 371
}

TEST(TextRunTest, KeyWaitClearsThePage) {
  TextRun r = runWithScreenshot(R"(
page 1
    text "消える行"
    A
    text "残る"
    O
)",
                                "key Enter\n");
  ASSERT_EQ(r.run.program.status, 0) << r.run.program.err;
  const std::vector<std::string> runs = {"消える行", "残る"};
  EXPECT_EQ(printedRuns(r.run), runs);
  // "残る" is two cells wide; the first run was four.
  const ColourSpread white = spreadOf(r.image, kWhite, {100, 302, 131, 317});
  EXPECT_GT(white.count, 20);
  EXPECT_EQ(white.outside, 0);
}

// Decorations are set by the system command 'ZA'.
TEST(TextRunTest, DecorationsDrawAroundTheTextInTheirColour) {
  if (core::findCommandForm('Z', 'A') == nullptr) GTEST_SKIP() << "the system command ZA is not in the command table";
  struct Case {
    int kind;
    Box redWithin;  // where the decoration colour may appear
  };
  // One full-width character at (100, 302): its cell is (100, 302)–(115, 317).
  const Case cases[] = {
      {1, {100, 303, 115, 318}},  // shadow one row below
      {4, {99, 301, 116, 318}},   // outline on four sides
      {9, {100, 319, 116, 319}},  // underline, one row below the rectangle the run presents
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TextRun r = runWithScreenshot("page 1\n    ZA 0, " + std::to_string(c.kind) + "\n    ZA 1, 249\n" + R"(
    text "字"
    WZ 0, 1                   ; the whole screen presented: the underline shows
    O
)");
    ASSERT_EQ(r.run.program.status, 0) << r.run.program.err;
    const ColourSpread red = spreadOf(r.image, kRed, c.redWithin);
    EXPECT_GT(red.count, 0);
    EXPECT_EQ(red.outside, 0);
    const ColourSpread white = spreadOf(r.image, kWhite, {100, 302, 115, 317});
    EXPECT_GT(white.count, 20);
    EXPECT_EQ(white.outside, 0);
  }
}

}  // namespace
}  // namespace vantor::testing
