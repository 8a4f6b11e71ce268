/*
 * Assembles scenario text and compares the resulting pages, byte for byte, with hand-written ones.
 * Sources expected to be good go through assembleOrThrow, which yields a map from page number to
 * bytes; sources expected to fail go through assembleScenario, which collects errors with their
 * lines. Offsets count from the start of the page, header included, so the first command of an
 * ordinary page is at 8. Operands appear as postfix expressions closed by 0x7F.
 */
#include "testkit/scenario_assembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/command_set.h"
#include "testkit/scenario_text.h"

namespace vantor::testkit {
namespace {

using Bytes = std::vector<uint8_t>;

// The page's bytes after the 8-byte header.
Bytes body(const std::string& source, int page = 1) {
  // Meant for pages with a header: a raw page would lose its first 8 bytes, and one shorter than
  // that would make the range invalid. A missing page throws from at().
  auto pages = assembleOrThrow(source);
  const auto& bytes = pages.at(page);
  return Bytes(bytes.begin() + 8, bytes.end());
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Assembler, WritesTheHeaderAndTheDefaultStart) {
  // Four zero bytes, then the start offset 8 with its low byte first.
  auto pages = assembleOrThrow("page 1\n    O\n");
  EXPECT_EQ(pages.at(1), (Bytes{0, 0, 0, 0, 8, 0, 0, 0, 'O'}));
}

TEST(Assembler, HeaderAndStartLabel) {
  auto pages = assembleOrThrow(
      "page 3\n"
      "    header 12 34 56 ab\n"
      "    start go   ; begins at the label\n"
      "    O\n"
      "go: O\n");
  // The first O is at 8, so the label go is 9, and that is what the start field holds.
  EXPECT_EQ(pages.at(3), (Bytes{0x12, 0x34, 0x56, 0xAB, 9, 0, 0, 0, 'O', 'O'}));
}

TEST(Assembler, RawPagesHaveNoHeader) {
  auto pages = assembleOrThrow("page 2 raw\n    bytes 41 7f\n");
  EXPECT_EQ(pages.at(2), (Bytes{0x41, 0x7F}));
}

struct FormCase {
  std::string line;
  Bytes bytes;  // after the header; labels: 'there' at 0x40 (set below)
};

TEST(Assembler, FlowForms) {
  // Operators follow their operands: v1 + 1 is 0x81 0x41 0x79, then the end byte. An index is an
  // expression of its own, closed before the assigned value starts. For a loop head beginning with
  // 0, two further bytes come before the address; they are zero unless given, as in the case with
  // 7 and 9.
  const FormCase cases[] = {
      {"! v1, 5", {'!', 0x81, 0x45, 0x7F}},
      {"! v100[v2], v1 + 1", {'!', 0xC0, 0x00, 0x00, 0x64, 0x82, 0x7F, 0x81, 0x41, 0x79, 0x7F}},
      {"{ v1 == 2, there", {'{', 0x81, 0x42, 0x7B, 0x7F, 0x40, 0, 0, 0}},
      {"@ there", {'@', 0x40, 0, 0, 0}},
      {"> 0x1234", {'>', 0x34, 0x12, 0, 0}},
      {"\\ there", {'\\', 0x40, 0, 0, 0}},
      {"\\ 0", {'\\', 0, 0, 0, 0}},
      {"% 2", {'%', 0x42, 0x7F}},
      {"& 0", {'&', 0x40, 0x7F}},
      {"< 1, there, v2, 10, 1, v3", {'<', 1, 0x40, 0, 0, 0, 0x82, 0x7F, 0x4A, 0x7F, 0x41, 0x7F, 0x83, 0x7F}},
      {"< 0, there, v2, 10, 0, 1", {'<', 0, 0, 0, 0x40, 0, 0, 0, 0x82, 0x7F, 0x4A, 0x7F, 0x40, 0x7F, 0x41, 0x7F}},
      {"< 0, 7, 9, there, v2, 10, 0, 1", {'<', 0, 7, 9, 0x40, 0, 0, 0, 0x82, 0x7F, 0x4A, 0x7F, 0x40, 0x7F, 0x41, 0x7F}},
      {"~ call 2, 0x20", {'~', 2, 0, 0x20, 0, 0, 0}},
      {"~ return v1 + 1", {'~', 0, 0, 0x81, 0x41, 0x79, 0x7F}},
      {"~ fetch v21", {'~', 0xFF, 0xFF, 0x95, 0x7F}},
      {"O", {'O'}},
  };
  for (const auto& c : cases) {
    // 'there' sits at 0x40: pad the page with bytes up to it.
    std::string source = "page 1\n    " + c.line + "\n";
    // For O the length is 8 + 1 = 9, so 55 zero bytes follow to bring the label to 0x40. A command
    // that ended beyond 0x40 would move the label and spoil the expected addresses, hence the
    // assertion.
    const size_t length = 8 + c.bytes.size();
    ASSERT_LE(length, 0x40u);
    if (length < 0x40) {
      source += "    bytes";
      for (size_t i = length; i < 0x40; ++i) source += " 00";
      source += "\n";
    }
    source += "there:\n";
    Bytes got = body(source);
    // Drops the padding, so the comparison covers the command alone.
    got.resize(c.bytes.size());
    EXPECT_EQ(got, c.bytes) << c.line;
  }
}

TEST(Assembler, LabelsForwardBackAndAcrossPages) {
  auto pages = assembleOrThrow(
      "page 1\n"
      "back:\n"
      "    @ forward\n"   // 8
      "    @ back\n"      // 13
      "forward: ~ call 2, entry\n"  // 18
      "page 2\n"
      "    O\n"
      "entry:\n"
      "    ~ return 0\n");
  // A jump is five bytes, which puts the lines at 8, 13 and 18. The call takes a two-byte page and
  // a four-byte offset; entry is 9 because one O stands before it in page 2, and it resolves
  // although page 2 comes later.
  EXPECT_EQ(pages.at(1), (Bytes{0, 0, 0, 0, 8, 0, 0, 0, '@', 18, 0, 0, 0, '@', 8, 0, 0, 0, '~', 2, 0, 9, 0, 0, 0}));
}

// Sample operands for each operand letter of the command table.
std::string sampleOperands(std::string_view signature) {
  // Builds one operand per letter, joined by commas: "be" gives "7, v1 + 2". A letter without a
  // case of its own gets the variable v3.
  std::string out;
  for (char kind : signature) {
    if (!out.empty()) out += ", ";
    switch (kind) {
      case 'b': out += "7"; break;
      case 'w': out += "300"; break;
      case 'a': out += "0x10"; break;
      case 'e': out += "v1 + 2"; break;
      case 's': out += "\"ab\""; break;
      default: out += "v3"; break;
    }
  }
  return out;
}

TEST(Assembler, EveryTableFormWithASubCommandHasBothSpellings) {
  int checked = 0;
  for (const auto& form : core::commandForms()) {
    // Leaves out forms without a sub-command and the operand signatures "*" and "k", for which no
    // sample is made.
    if (form.sub < 0 || form.operands == "*" || form.operands == "k") continue;
    // A selector row is written with its selector as the first operand.
    std::string operands = sampleOperands(form.operands);
    if (form.selector >= 0) operands = std::to_string(form.selector) + (operands.empty() ? "" : ", " + operands);
    // For 'P' with sub-command 'F' these are "PF ..." and "P 70, ...": the number form treats the
    // sub-command as a first operand and so needs a comma before the rest.
    std::string byCharacter = std::string(1, form.letter) + static_cast<char>(form.sub);
    std::string byByte = std::string(1, form.letter) + " " + std::to_string(form.sub);
    if (!operands.empty()) {
      byCharacter += " " + operands;
      byByte += ", " + operands;
    }
    const Bytes b = body("page 1\n" + byByte + "\n");
    // Only a visible character can stand right after the letter, and not
    // ':' (it ends a label there) or ';' (it starts a comment).
    const bool visible = form.sub > 0x20 && form.sub < 0x7F && form.sub != ':' && form.sub != ';';
    // Where the character cannot be written, the bytes are compared with themselves, and the
    // checks on the leading bytes below do the work.
    const Bytes a = visible ? body("page 1\n" + byCharacter + "\n") : b;
    EXPECT_EQ(a, b) << byCharacter;
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(a[0], static_cast<uint8_t>(form.letter));
    EXPECT_EQ(a[1], static_cast<uint8_t>(form.sub));
    if (form.selector >= 0) {
      ASSERT_GE(a.size(), 3u);
      EXPECT_EQ(a[2], static_cast<uint8_t>(form.selector));
    }
    ++checked;
  }
  // If the filter let nothing through, the loop would pass without testing anything; skipping
  // makes that visible.
  if (checked == 0) GTEST_SKIP() << "the command table has no form with a sub-command yet";
}

TEST(Assembler, SelectorFormsTakeTheOperandsOfTheirSelector) {
  // 'PF' 2: fade in from black over n, keys k cancel.
  EXPECT_EQ(body("page 1\n    PF 2, 10, 1\n"), (Bytes{'P', 'F', 2, 0x4A, 0x7F, 0x41, 0x7F}));
  // The selector is written as a plain byte and decides how many operands follow: 0 takes one, 2
  // takes two. The same second operand that is right above is therefore an error below.
  EXPECT_EQ(body("page 1\n    PF 0, 10\n"), (Bytes{'P', 'F', 0, 0x4A, 0x7F}));
  AssemblyResult wrongCount = assembleScenario("page 1\n    PF 0, 10, 1\n");
  EXPECT_FALSE(wrongCount.ok());
  AssemblyResult unknown = assembleScenario("page 1\n    PF 9, 10\n");
  ASSERT_FALSE(unknown.ok());
  EXPECT_NE(unknown.errors[0].message.find("selector 9"), std::string::npos);
}

TEST(Assembler, MessageTextBecomesShiftJis) {
  // Eight characters become 16 bytes, two for each. The comma and the kanji are converted like the
  // kana.
  EXPECT_EQ(body("page 1\n text \"こんにちは、世界\"\n"),
            (Bytes{0x82, 0xB1, 0x82, 0xF1, 0x82, 0xC9, 0x82, 0xBF, 0x82, 0xCD, 0x81, 0x41, 0x90, 0xA2, 0x8A, 0x45}));
  // Blanks, half-width katakana and raw pairs are text too.
  EXPECT_EQ(body("page 1\n text \" ｱ\\x88\\x9f\"\n"), (Bytes{0x20, 0xB1, 0x88, 0x9F}));
}

TEST(Assembler, QuotedLiteralsConvertAndEscape) {
  std::string error;
  // After C++ has read the literal, the input is ab, an escaped backslash, an escaped quote, ア and
  // \x00. The zero is kept as a byte of the result and does not end it.
  auto bytes = decodeQuoted("ab\\\\\\\"ア\\x00", error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_EQ(text(*bytes), (Bytes{'a', 'b', '\\', '"', 0x83, 0x41, 0x00}));
}

TEST(Assembler, StringArgumentsMustEndAtTheirColon) {
  std::string error;
  // The argument is checked as it will be read, with its closing colon behind it. A complete pair
  // leaves that colon free to end the string; a lead byte at the end would swallow it.
  EXPECT_TRUE(checkStringArgument("ab\x83\x41", error));
  EXPECT_TRUE(checkStringArgument("\x81:", error));  // ':' as a trail byte stays inside
  EXPECT_FALSE(checkStringArgument("a:b", error));
  EXPECT_NE(error.find("end it early"), std::string::npos);
  EXPECT_FALSE(checkStringArgument("\xB1", error));  // half-width katakana pairs with the ':'
  EXPECT_NE(error.find("pairs with its closing ':'"), std::string::npos);
}

struct ErrorCase {
  // The message is a part to look for, not the full wording; lines count from 1.
  std::string source;
  int line;
  std::string message;
};

TEST(Assembler, ErrorsNameTheLineAndTheProblem) {
  // Blank lines and comments count as lines, and a duplicate is reported at its second place, so
  // the label x gives 4. The limits are tested one step beyond: 16384 for a constant, 1024 for a
  // variable, 0 for a page.
  const ErrorCase cases[] = {
      {"    O\n", 1, "outside a page"},
      {"page 1\n    a\n", 2, "unknown command or directive 'a'"},
      {"page 1\n\n    @ nowhere\n", 3, "label 'nowhere' is not defined in page 1"},
      {"page 1\n    ! v1\n", 2, "expected 2 operands"},
      {"page 1\n    ! v1, 16384\n", 2, "larger than 16383"},
      {"page 1\n    ! v1024, 1\n", 2, "above 1023"},
      {"page 1\n    ! v1, \"abc\n", 2, "unterminated string"},
      {"page 1\nx:\n; a comment\nx:\n", 4, "defined twice"},
      {"page 1\npage 1\n", 2, "page 1 is defined twice"},
      {"page 0\n", 1, "page numbers are 1 to 8191"},
      {"page 1\n    text \"abc\"\n", 2, "'a' (0x61) cannot be message text"},
      {"page 1\n    text \"\\x81\"\n", 2, "inside a two-byte character"},
      {"page 1\n    text \"\\q\"\n", 2, "unknown escape"},
      {"page 1\n    text \"😀\"\n", 2, "no Shift-JIS form"},
      {"page 1\n    bytes 41 zz\n", 2, "bad byte 'zz'"},
      {"page 1\n    header 1 2 3\n", 2, "the header is 4 bytes"},
      {"page 1\n    start nowhere\n", 2, "start label 'nowhere'"},
      {"page 1\n    ~ call 0, 8\n", 2, "page 0 cannot be called"},
      {"page 1\n    ~ call 5, there\n", 2, "not defined in page 5"},
      {"page 1\n    ~ jump 5\n", 2, "'~ call PAGE, LABEL'"},
      {"page 1\n    < 1, x, v1, 1, 1\nx:\n", 2, "a loop head takes"},
      {"page 1\n    OX\n", 2, "takes no sub-command"},
      {"page 1\n    ! v1,, 2\n", 2, "empty operand"},
  };
  for (const auto& c : cases) {
    auto result = assembleScenario(c.source, "game.vsa");
    ASSERT_FALSE(result.ok()) << c.source;
    const auto& error = result.errors.front();
    EXPECT_EQ(error.line, c.line) << c.source;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.source << " gave: " << error.message;
    // rfind with position 0 can match at the beginning alone, so this checks that the description
    // starts with the file and line.
    EXPECT_EQ(describe(error).rfind("game.vsa:" + std::to_string(c.line) + ": ", 0), 0u);
  }
}

TEST(Assembler, ReportsEveryBadLine) {
  auto result = assembleScenario("page 1\n    ! v1\n    O\n    @ 1, 2\n");
  ASSERT_EQ(result.errors.size(), 2u);
  EXPECT_EQ(result.errors[0].line, 2);
  EXPECT_EQ(result.errors[1].line, 4);
}

TEST(Assembler, SurvivesGarbage) {
  // The last bytes are drawn one at a time, so broken UTF-8 turns up as well as stray syntax, and
  // the newline spreads it over several lines.
  const std::string alphabet = "page 1\nraw:;,\"'\\()[]v0x9+-*/<>=!&|^~%@{}OGS text bytes header start \xe3\x81\x82\x81";
  // The fixed seed gives the same 300 sources on every run. Whether one assembles is left open; an
  // error just has to name a real line, above 0.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string source = "page 1\n";
    const int length = static_cast<int>(random() % 200);
    for (int i = 0; i < length; ++i) source += alphabet[random() % alphabet.size()];
    auto result = assembleScenario(source);
    for (const auto& error : result.errors) EXPECT_GT(error.line, 0);
  }
}

}  // namespace
}  // namespace vantor::testkit
