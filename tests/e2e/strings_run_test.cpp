// Headless runs of the string and number commands: the end state's string
// variables, a name entered through the text dialog, a calculation shown
// in the message window, and the box of an unknown text conversion.
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// The cap of 200 steps ends a scenario that would otherwise run on; the pages here need only a
// handful.
HeadlessRun runSource(const TempDir& work, const std::string& source, const std::string& script = "") {
  return runHeadless(work, buildGame(work, source), {"--max-steps", "200"}, script);
}

TEST(StringsRunTest, EndStateHoldsTheStringsAsTextAndBytes) {
  TempDir work;
  auto run = runSource(work,
                       "page 1\n"
                       " MS 1, \"名前\\x85\\x40\"\n"  // 0x85 0x40 has no Unicode form
                       " MH 2, 3, 7\n"
                       " MZ 0, 0, 3, 0\n"
                       " O\n");
  ASSERT_EQ(run.state["strings"].array.size(), 4u);
  EXPECT_EQ(run.state["strings"][0].string, "");
  // No single character stands for the pair, so the text view shows each byte by itself: 0x85 as
  // U+0085 and 0x40 as @. The hex view keeps the stored bytes, 8540 after the two kanji.
  EXPECT_EQ(run.state["strings"][1].string, "名前\u0085@");
  // MH 2, 3, 7 right-aligns the 7 in three full-width cells: two blanks (8140 twice), then the
  // digit 8256.
  EXPECT_EQ(run.state["strings"][2].string, "　　７");
  EXPECT_EQ(run.state["strings_hex"][1].string, "96bc914f8540");
  EXPECT_EQ(run.state["strings_hex"][2].string, "814081408256");
}

// MI leaves the number of characters entered in v0, 3 for タロウ, and v1 keeps a copy. A cancel gives
// 0 and must leave the old string 1 as it was.
TEST(StringsRunTest, NameEntryThroughTheTextDialog) {
  TempDir work;
  const std::string source =
      "page 1\n"
      " MS 1, \"ななし\"\n"
      " MI 1, 4, \"なまえ\"\n"
      " ! v1, v0\n"
      " O\n";
  auto answered = runSource(work, source, "text タロウ\n");
  EXPECT_EQ(answered.state["strings"][1].string, "タロウ");
  EXPECT_EQ(answered.state["variables"][1].integer(), 3);
  TempDir other;
  auto cancelled = runSource(other, source, "cancel\n");
  EXPECT_EQ(cancelled.state["strings"][1].string, "ななし");
  EXPECT_EQ(cancelled.state["variables"][1].integer(), 0);
}

TEST(StringsRunTest, CalculationShownInTheMessageWindow) {
  TempDir work;
  auto run = runSource(work,
                       "page 1\n"
                       " ! v10, 12\n"
                       " N* v10, 3, 1\n"
                       " MH 3, 0, v10\n"
                       " text \"こたえ\"\n"
                       " X 3\n"
                       " text \"です\"\n"
                       " O\n");
  // 12 * 3 = 36 goes into string 3 without padding, as the width is 0. No R stands between the
  // three prints, so they are recorded as one entry.
  ASSERT_EQ(run.state["printed_text"].array.size(), 1u);
  EXPECT_EQ(run.state["printed_text"][0].string, "こたえ３６です");
}

TEST(StringsRunTest, UnknownTextConversionShowsItsBox) {
  TempDir work;
  auto run = runSource(work, "page 1\n bytes 4d 4e 05 41 7f 8a 7f\n O\n");  // 'MN' 5 has no form
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  // A run that reaches its O also reports command-failed, so the reason alone proves little; a
  // count of 1 shows that the run stopped at the first statement.
  EXPECT_EQ(run.state["steps"].integer(), 1);
  ASSERT_EQ(run.state["message_boxes"].array.size(), 1u);
  EXPECT_EQ(run.state["message_boxes"][0]["caption"].string, "");
  EXPECT_EQ(run.state["message_boxes"][0]["text"].string, "異常終了");
}

}  // namespace
}  // namespace vantor::testing
