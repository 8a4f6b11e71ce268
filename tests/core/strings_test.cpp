// String commands ('M', 'X') and the character rules, on pages assembled
// from source.
#include <gtest/gtest.h>

#include "core/string_variables.h"
#include "testkit/scenario_assembler.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

using host::EndReason;

// The two-byte blank that pads numbers and fills short texts in the expectations below.
constexpr const char* kBlank = "\x81\x40";  // "　"

// Runs `body` (assembly lines of page 1) followed by 'O'.
void runBody(DecoderFixture& f, const std::string& body) {
  // The closing 'O' counts as a step, so a body of one command gives steps() == 2 when the command
  // lets the run go on.
  auto pages = testkit::assembleOrThrow("page 1\n" + body + "\n O\n");
  f.load(pages.at(1));
  f.run();
}

// Returns a reference into the decoder's own strings, so tests both seed a text before the run and
// read it afterwards.
std::string& S(DecoderFixture& f, size_t i) { return f.reader().strings().at(i); }

// 4999 is the last valid number at the start; the tests below use 6000 as a number that names no
// string.
TEST(StringVariablesTest, StartWith5000EmptyTexts) {
  DecoderFixture f;
  ASSERT_EQ(f.reader().strings().size(), 5000u);
  EXPECT_TRUE(S(f, 4999).empty());
}

struct NumberCase {
  int width;
  int value;
  std::string expected;
};

// The width counts digits, each two bytes long. Width 6 puts two blanks before 1234, width 2 keeps
// the low digits 34, and width 0 means as many digits as the number needs, which is still one for
// zero.
TEST(StringCommandsTest, FullWidthNumberWidths) {
  const std::string d1234 = "\x82\x50\x82\x51\x82\x52\x82\x53";
  const NumberCase cases[] = {
      {6, 1234, std::string(kBlank) + kBlank + d1234},
      {2, 1234, "\x82\x52\x82\x53"},
      {0, 1234, d1234},
      {0, 0, "\x82\x4f"},
      {3, 65535, "\x82\x54\x82\x52\x82\x54"},
  };
  for (const auto& c : cases) {
    // The value is split to stay within the constant limit: 65535 becomes 16383 * 4 + 3, and width
    // 3 then leaves 535.
    DecoderFixture f;
    // Constants stop at 16383: larger values are built.
    runBody(f, "! v1, " + std::to_string(c.value / 4) + " * 4 + " + std::to_string(c.value % 4) + "\n MH 7, " +
                   std::to_string(c.width) + ", v1");
    EXPECT_EQ(S(f, 7), c.expected) << c.width << " " << c.value;
  }
}

struct FindCase {
  const char* haystack;
  const char* needle;
  int from;
  int result;
  int distance;  // v5 after the command; 99 = unchanged
};

// The search skips `from` characters and reports the distance from there, not from the start of
// the text: "de" is at 3 in "abcdef", so from 1 gives 2. v0 is 0 when found and 255 when not, and
// a miss leaves v5 alone. An empty needle matches at once, even at the very end.
TEST(StringCommandsTest, FindCountsCharactersFromTheStart) {
  const FindCase cases[] = {
      {"abcdef", "de", 1, 0, 2},
      {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6", "\x82\xa6", 1, 0, 2},  // あいうえ: え two after い
      {"ab\xb1" "cd", "cd", 0, 0, 3},                             // half-width katakana is one character
      {"abc", "", 3, 0, 0},
      {"abc", "x", 0, 255, 99},
      {"abc", "a", 4, 255, 99},  // fewer than s characters
      {"abcabc", "a", 1, 0, 2},
  };
  for (const auto& c : cases) {
    DecoderFixture f;
    S(f, 1) = c.haystack;
    S(f, 2) = c.needle;
    // 99 is a value no case here yields as a distance, so finding it again proves that v5 was not
    // written.
    f.setVar(5, 99);
    runBody(f, "MF v5, 1, 2, " + std::to_string(c.from));
    EXPECT_EQ(f.var(0), c.result) << c.haystack << " / " << c.needle;
    EXPECT_EQ(f.var(5), c.distance) << c.haystack << " / " << c.needle;
  }
}

// A string number out of range is reported just like a text that was not found, and v5 stays as it
// was.
TEST(StringCommandsTest, FindWithAnInvalidNumberFails) {
  DecoderFixture f;
  f.setVar(5, 99);
  runBody(f, "MF v5, 6000, 2, 0");
  EXPECT_EQ(f.var(0), 255);
  EXPECT_EQ(f.var(5), 99);
}

struct CutCase {
  std::string line;
  std::string expected;  // S[1] after the command
};

// MD takes the first n characters of the source. ME keeps a number of characters of the target and
// adds a piece of the source: keeping 1 of S[1] and taking up to 5 of S[2] from 1 gives あ and yz.
// An invalid source leaves the target alone in MD but empties it in MM.
TEST(StringCommandsTest, CutJoinAssignAndLength) {
  // S[1] = "あいう", S[2] = "xyz" before every line.
  const CutCase cases[] = {
      {"MD 1, 2, 2", "xy"},
      {"MD 1, 2, 9", "xyz"},
      {"ME 1, 1, 2, 1, 5", "\x82\xa0yz"},
      {"ME 1, 0, 2, 3, 1", ""},                     // s at the end: nothing taken, old text dropped
      {"ME 1, 2, 2, 4, 1", "\x82\xa0\x82\xa2\x82\xa4"},  // source shorter than s: unchanged
      {"MD 1, 6000, 1", "\x82\xa0\x82\xa2\x82\xa4"},     // invalid source: unchanged
      {"MA 1, 2", "\x82\xa0\x82\xa2\x82\xa4xyz"},
      {"MA 1, 1", "\x82\xa0\x82\xa2\x82\xa4\x82\xa0\x82\xa2\x82\xa4"},
      {"MM 1, 2", "xyz"},
      {"MM 1, 6000", ""},
      {"MS 1, \"k\\x82\\xa0\"", "k\x82\xa0"},
      {"MS 6000, \"q\"", "\x82\xa0\x82\xa2\x82\xa4"},
  };
  for (const auto& c : cases) {
    DecoderFixture f;
    S(f, 1) = "\x82\xa0\x82\xa2\x82\xa4";
    S(f, 2) = "xyz";
    runBody(f, c.line);
    EXPECT_EQ(S(f, 1), c.expected) << c.line;
    // One step for the command and one for 'O': bad string numbers and short sources do not end
    // the run.
    EXPECT_EQ(f.runControl().steps(), 2u) << c.line;
  }
}

// MC leaves 1 in v0 for equal texts and 0 otherwise, and the next MC overwrites it, hence the
// copies to v10 and v11. ML counts characters, so the pair in S[1] is one and the total 3, while
// each of the three bytes of S[3] counts by itself. An invalid number has length 0.
TEST(StringCommandsTest, CompareAndLength) {
  DecoderFixture f;
  S(f, 1) = "ab\x82\xa0";
  S(f, 2) = "ab\x82\xa0";
  S(f, 3) = "\x80\xa0\xfd";  // bytes that lead no character for the length count
  runBody(f, "MC 1, 2\n ! v10, v0\n MC 1, 3\n ! v11, v0\n ML v12, 1\n ML v13, 3\n ML v14, 6000");
  EXPECT_EQ(f.var(10), 1);
  EXPECT_EQ(f.var(11), 0);
  EXPECT_EQ(f.var(12), 3);
  EXPECT_EQ(f.var(13), 3);
  EXPECT_EQ(f.var(14), 0);
}

// Two bytes go into each variable, the first in the low half: "ab" becomes 0x6261. With its
// terminator "de" takes three bytes and so two variables, v20 and v21; v22 is preset to show that
// the writing stops there. The way back gives the same text and the same count in v0.
TEST(StringCommandsTest, TextToVariablesAndBack) {
  DecoderFixture f;
  S(f, 1) = "abc";
  S(f, 2) = "de";
  f.setVar(22, 0xFFFF);
  runBody(f, "MN 0, 1, v10\n ! v30, v0\n MN 0, 2, v20\n MN 1, 3, v10\n ! v31, v0");
  EXPECT_EQ(f.var(10), 'a' | 'b' << 8);
  EXPECT_EQ(f.var(11), 'c') << "the terminator fills the high half";
  EXPECT_EQ(f.var(30), 3);
  EXPECT_EQ(f.var(20), 'd' | 'e' << 8);
  EXPECT_EQ(f.var(21), 0) << "odd byte count with the terminator: high half 0";
  EXPECT_EQ(f.var(22), 0xFFFF);
  EXPECT_EQ(S(f, 3), "abc");
  EXPECT_EQ(f.var(31), 3);
}

// The failing command ends the run, so the assignment after it is not reached and v1 stays 0.
TEST(StringCommandsTest, UnknownTextConversionFails) {
  DecoderFixture f;
  runBody(f, "bytes 4d 4e 02 41 7f 8a 7f\n ! v1, 1");  // 'MN' 2 has no form
  EXPECT_EQ(f.runControl().reason(), EndReason::CommandFailed);
  EXPECT_EQ(f.var(1), 0);
}

// The third argument is the highest number kept: 9 leaves ten strings, 11 makes twelve. The MS 10
// in between leaves no trace, because S[10] does not exist at that point and comes back empty.
TEST(StringCommandsTest, ResizeKeepsTheFirstValues) {
  DecoderFixture f;
  for (int i = 0; i < 12; ++i) S(f, i) = std::string(1, static_cast<char>('a' + i));
  runBody(f, "MZ 0, 1, 9, 1\n MS 10, \"x\"\n ML v1, 9\n MZ 0, 0, 11, 0");
  EXPECT_EQ(f.var(1), 1) << "S[9] kept";
  ASSERT_EQ(f.reader().strings().size(), 12u);
  EXPECT_EQ(S(f, 9), "j");
  EXPECT_TRUE(S(f, 10).empty()) << "S[10] was dropped, then made anew";
  EXPECT_TRUE(S(f, 11).empty());
}

// A failing command still counts as a step, so exactly one step together with v1 == 0 shows that
// the run stopped at the bad selector.
TEST(StringCommandsTest, BadSelectorsFail) {
  const char* lines[] = {"MZ 1, 0, 9, 0", "MG 3, 4", "MG 6, 3", "bytes 4d 47 08 40 7f", "bytes 4d 21"};
  for (const char* line : lines) {
    DecoderFixture f;
    runBody(f, std::string(line) + "\n ! v1, 1");
    EXPECT_EQ(f.var(1), 0) << line;
    EXPECT_EQ(f.runControl().steps(), 1u) << line;
  }
}

// The index ends at 5 although stepping on has emptied S[6], while S[5] keeps its text. Nine
// commands and 'O' make the ten steps.
TEST(StringCommandsTest, CaptureSettings) {
  DecoderFixture f;
  S(f, 5) = "old";
  S(f, 6) = "old";
  runBody(f, "MG 1, 3\n MG 4, 2\n MS 5, \"ab\"\n MG 7, v1\n MG 6, 2\n MG 6, 2\n MG 7, v2\n MG 6, 0\n MG 5, v9");
  EXPECT_EQ(f.decoder().captureIndex(), 5u);
  EXPECT_EQ(f.var(1), 2);
  EXPECT_EQ(f.var(2), 0);
  EXPECT_EQ(S(f, 5), "ab");
  EXPECT_TRUE(S(f, 6).empty()) << "stepping on empties the new target";
  EXPECT_EQ(f.runControl().steps(), 10u);
}

// Stepping one command at a time makes each pending text visible, and each step shows its own text
// only. MP cuts or fills to n characters: five from three adds two blanks, and an invalid string
// number acts as an empty text, so one character of it is one blank.
TEST(StringCommandsTest, AppendsToThePendingText) {
  DecoderFixture f;
  S(f, 1) = "\x82\xa0\x82\xa2";
  S(f, 2) = "\x82\xa0\x82\xa2\x82\xa4";
  f.decoder().setMessageDisplay(false);
  auto pages = testkit::assembleOrThrow("page 1\n X 1\n MP 2, 5\n MP 2, 1\n MP 6000, 1\n O\n");
  f.load(pages.at(1));
  const std::string expected[] = {"\x82\xa0\x82\xa2", std::string("\x82\xa0\x82\xa2\x82\xa4") + kBlank + kBlank,
                                  "\x82\xa0", kBlank};
  for (const auto& text : expected) {
    ASSERT_TRUE(f.step());
    EXPECT_EQ(f.decoder().pendingText(), text);
  }
}

TEST(StringCommandsTest, TitleAndNoOp) {
  DecoderFixture f;
  runBody(f, "MT \"\\x83Q\\x81[\\x83\\x80\"\n MV v1 + 3");
  EXPECT_EQ(f.decoder().hostWindow().title(), "\x83Q\x81[\x83\x80");
  // MV has its expression read and then changes nothing checked here; the run reaches 'O' as the
  // third step.
  EXPECT_EQ(f.runControl().steps(), 3u);
}

// Answers the dialogs from fixed values and records what it was asked.
class FakeDialogs final : public host::InputDialogs {
 public:
  // Without a value the dialog behaves as if the user had cancelled it.
  std::optional<std::string> text;
  std::optional<uint16_t> number;
  std::string seenText;
  int seenMax = -1;
  std::optional<std::string> seenPrompt;
  std::string caption;

  bool askNumber(uint16_t& value, uint16_t, uint16_t, uint16_t) override {
    if (number) value = *number;
    return number.has_value();
  }
  void setNumberCaption(const std::string& c) override { caption = c; }
  // Returns the length in two-byte characters, -1 for cancelled and 0 when no character is
  // allowed. The arguments are recorded first, so they can be checked after a cancel too.
  int askText(std::string& t, int maxChars, const std::optional<std::string>& prompt) override {
    seenText = t;
    seenMax = maxChars;
    seenPrompt = prompt;
    if (maxChars <= 0) return 0;
    if (!text) return -1;
    t = *text;
    return static_cast<int>(t.size() / 2);
  }
  // Here the result is a code and not a length: 1 for accepted, 2 for cancelled. The text is cut
  // to 2 * maxChars bytes, as an edit of that size would hold it.
  int askInplace(int, int, int, std::string& t, int maxChars) override {
    seenText = t;
    seenMax = maxChars;
    if (!text) return 2;
    t = text->substr(0, 2 * static_cast<size_t>(maxChars));
    return 1;
  }
};

TEST(StringCommandsTest, EnteredTextGoesThroughTheDialogs) {
  DecoderFixture f;
  FakeDialogs dialogs;
  f.decoder().setInputDialogs(&dialogs);
  S(f, 3) = "\x82\xa0";
  // The literal is split before E because a hex escape takes in every hex digit that follows.
  dialogs.text = "\x83^\x83\x8d\x83" "E";  // タロウ
  runBody(f, "MI 3, 8, \"name\"\n ! v10, v0\n MJ 4, 10, 20, 16, 2\n ! v11, v0");
  EXPECT_EQ(S(f, 3), "\x83^\x83\x8d\x83" "E");
  // MI passes on the length the dialog returned, 6 / 2 = 3. MJ allows two characters, so four
  // bytes remain and v0 becomes 2.
  EXPECT_EQ(f.var(10), 3);
  EXPECT_EQ(S(f, 4), "\x83^\x83\x8d") << "the edit holds 2 x n bytes";
  EXPECT_EQ(f.var(11), 2);
  EXPECT_EQ(dialogs.seenMax, 2);
}

TEST(StringCommandsTest, CancelledDialogsLeaveTheText) {
  DecoderFixture f;
  FakeDialogs dialogs;
  f.decoder().setInputDialogs(&dialogs);
  S(f, 3) = "\x82\xa0";
  // A value other than 0, so that the 0 copied to v10 must come from the cancelled MI.
  f.setVar(0, 7);
  runBody(f, "MI 3, 8, \"p\"\n ! v10, v0\n MJ 3, 0, 0, 16, 4\n ! v11, v0\n NI v12, 5, 1, 9\n ! v13, v0");
  EXPECT_EQ(S(f, 3), "\x82\xa0");
  EXPECT_EQ(dialogs.seenPrompt, std::optional<std::string>("p"));
  EXPECT_EQ(f.var(10), 0);
  EXPECT_EQ(f.var(11), 0);
  // A cancelled number entry answers 255, unlike the two text entries, which answer 0.
  EXPECT_EQ(f.var(13), 255);
}

TEST(StringCommandsTest, WithoutDialogsEverythingIsCancelled) {
  DecoderFixture f;
  f.decoder().setInputDialogs(nullptr);
  S(f, 3) = "\x82\xa0";
  // The added 1 tells a cancelled dialog, v0 == 0, from a run that stopped before the assignment.
  runBody(f, "MI 3, 8, \"p\"\n ! v10, v0 + 1");
  EXPECT_EQ(S(f, 3), "\x82\xa0");
  EXPECT_EQ(f.var(10), 1);
}

// Both helpers count characters, not bytes, and fill with full-width blanks even beside half-width
// text. cutOrFill cuts at the end, so the pair in the second case stays whole; rightAligned drops
// from the front, giving "25" for "1.25" in two places, and takes width 0 as no limit.
TEST(StringHelpersTest, CutOrFillAndRightAligned) {
  EXPECT_EQ(core::cutOrFill("ab", 3), std::string("ab") + kBlank);
  EXPECT_EQ(core::cutOrFill("\x82\xa0" "b", 1), "\x82\xa0");
  EXPECT_EQ(core::rightAligned("1.5", 0), "1.5");
  EXPECT_EQ(core::rightAligned("1.5", 5), std::string(kBlank) + kBlank + "1.5");
  EXPECT_EQ(core::rightAligned("1.25", 2), "25");
}

}  // namespace
}  // namespace vantor::testing
