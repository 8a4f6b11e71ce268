// PO catalogues: what is written reads back the same, and what cannot be
// read is an error with its line.
#include "tools/po_file.h"

#include <gtest/gtest.h>

namespace vantor::tools {
namespace {

// Header, id and text are held in escaped form, so "\\n" here is a backslash and an n, and the
// comparison after reading is made on the same form. The first entry has escapes in its text, the
// second flags, a reference and an empty translation.
TEST(PoFile, WritesAndReadsBackEveryPart) {
  PoFile file;
  file.header = "Content-Type: text/plain; charset=UTF-8\\n";
  PoEntry plain;
  plain.extractedComments = {"message"};
  plain.hasContext = true;
  plain.context = "1:8";
  plain.id = "こんにちは";
  plain.text = "Hello, \\\"world\\\" \\\\ 100%";
  PoEntry fuzzy;
  fuzzy.references = {"page 2"};
  fuzzy.flags = {"fuzzy", "c-format"};
  fuzzy.hasContext = true;
  fuzzy.context = "2:40";
  fuzzy.id = std::string(100, 'x') + "\\n" + "two";  // long and two lines: written in pieces
  fuzzy.text = "";
  file.entries = {plain, fuzzy};

  const std::string text = writePo(file);
  std::vector<PoError> errors;
  const PoFile back = readPo(text, errors);
  ASSERT_TRUE(errors.empty()) << errors.front().line << ": " << errors.front().message;
  EXPECT_EQ(back.header, file.header);
  ASSERT_EQ(back.entries.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.entries[i].context, file.entries[i].context);
    EXPECT_EQ(back.entries[i].id, file.entries[i].id);
    EXPECT_EQ(back.entries[i].text, file.entries[i].text);
    EXPECT_EQ(back.entries[i].extractedComments, file.entries[i].extractedComments);
    EXPECT_EQ(back.entries[i].references, file.entries[i].references);
    EXPECT_EQ(back.entries[i].flags, file.entries[i].flags);
  }
  EXPECT_FALSE(back.entries[0].fuzzy());
  EXPECT_TRUE(back.entries[1].fuzzy());
  // Writing the parsed catalogue again must give the same bytes, which also covers how long
  // strings are split.
  EXPECT_EQ(writePo(back), text);
}

TEST(PoFile, ReadsWhatEditorsWrite) {
  // Obsolete entries, blank-less comments, CRLF line ends and a translation
  // split over several strings.
  const std::string text =
      "msgid \"\"\r\nmsgstr \"\"\r\n\"Language: en\\n\"\r\n\r\n"
      "#.message\r\nmsgctxt \"1:8\"\r\nmsgid \"あ\"\r\nmsgstr \"\"\r\n\"A\"\r\n\"B\"\r\n\r\n"
      "#~ msgid \"old\"\r\n#~ msgstr \"alt\"\r\n";
  std::vector<PoError> errors;
  const PoFile file = readPo(text, errors);
  ASSERT_TRUE(errors.empty());
  // The entry with the empty msgid becomes the header and is not counted among the entries; the
  // obsolete "#~" lines are dropped, which leaves one entry.
  EXPECT_EQ(file.header, "Language: en\\n");
  ASSERT_EQ(file.entries.size(), 1u);
  EXPECT_EQ(file.entries[0].text, "AB");
  EXPECT_EQ(file.entries[0].extractedComments, std::vector<std::string>{"message"});
  EXPECT_EQ(file.entries[0].line, 5);
}

TEST(PoFile, ReportsBrokenLinesWithTheirNumbers) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"msgctxt \"1:8\"\nmsgid \"a\"\nmsgstr \"b\n", 3},     // unterminated string
      {"msgid \"a\"\nmsgstr \"b\"\n\"orphan\" x\n", 3},    // text after a string
      {"msgid \"a\"\nmsgtext \"b\"\n", 2},                 // unknown keyword
      {"msgctxt \"1:8\"\nmsgid \"a\"\n\nmsgstr \"b\"\n", 1},  // an entry without msgstr
      {"msgid \"a\" \"b\"\nmsgstr \"\"\n", 1},             // quote inside a string
  };
  // Just the first error is compared, so follow-on errors from the same text do no harm. An entry
  // lacking its msgstr is reported at the line where it began, 1, not at the blank line that ended
  // it.
  for (const Case& c : cases) {
    std::vector<PoError> errors;
    readPo(c.text, errors);
    ASSERT_FALSE(errors.empty()) << c.text;
    EXPECT_EQ(errors.front().line, c.line) << c.text;
  }
}

TEST(PoFile, Escapes) {
  const std::string raw = "a\"b\\c\nd\te\x01";
  const std::string escaped = escapePo(raw);
  // Newline and tab have short escapes; the control byte 0x01 falls back to hex.
  EXPECT_EQ(escaped, "a\\\"b\\\\c\\nd\\te\\x01");
  std::string back;
  ASSERT_TRUE(unescapePo(escaped, back));
  EXPECT_EQ(back, raw);
  // Octal 101 is 64 + 1 = 65, the letter A. The output still held the previous text, so this also
  // shows that it is replaced, not appended to.
  ASSERT_TRUE(unescapePo("\\x82\\xa0\\101", back));
  EXPECT_EQ(back, "\x82\xa0" "A");
  // A lone backslash, an unknown letter, \x without digits, and octal 777, which is 511 and does
  // not fit a byte.
  for (const char* bad : {"\\", "\\q", "\\x", "\\777"}) EXPECT_FALSE(unescapePo(bad, back)) << bad;
}

}  // namespace
}  // namespace vantor::tools
