/*
 * Checks that listing scenario pages as text and assembling that text gives back the same bytes.
 * expectRoundTrip does this for written programs, hand-built pages and random ones. Other
 * assertions read the listing itself, because a listing made of nothing but byte lines could also
 * pass a round trip. page() puts an 8-byte header before exact bytes, and randomPage() splices
 * assembled statements, altered statements and noise into pages that no source text would
 * describe.
 */
#include "testkit/scenario_disassembler.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/command_set.h"
#include "testkit/scenario_expression.h"

namespace vantor::testkit {
namespace {

using Bytes = std::vector<uint8_t>;

// disassemble, assemble the text again, and expect the same pages.
void expectRoundTrip(const ScenarioPages& pages, const std::string& context = {}) {
  const std::string text = disassembleScenario(pages);
  auto again = assembleScenario(text, "disassembly");
  // A failing ASSERT leaves only this helper, so the calling test runs on and a loop has to ask
  // for failures itself.
  ASSERT_TRUE(again.ok()) << context << "\n" << describe(again.errors.front()) << "\n" << text;
  EXPECT_EQ(again.pages, pages) << context << "\n" << text;
}

// The start address goes in at offset 4, low byte first, and only its low 16 bits are kept. The
// body begins at offset 8, so jump targets written in a body must count the header.
Bytes page(std::initializer_list<uint8_t> body, uint32_t start = 8) {
  Bytes bytes{0, 0, 0, 0, static_cast<uint8_t>(start), static_cast<uint8_t>(start >> 8), 0, 0};
  bytes.insert(bytes.end(), body);
  return bytes;
}

// The offsets decide the label names expected below. Eight header bytes and four two-byte
// characters put begin at 0x10, two assignments of 4 bytes each put head at 0x18, and the one-byte
// O on page 2 puts entry at 0x09.
constexpr const char* kProgram = R"(page 1
    header 01 02 03 04
    start begin
    text "ようこそ"
begin:
    ! v1, 0
    ! v2, 0
head:
    < 1, done, v2, 10, 1, 1
    ! v1, v1 + v2 * (3 - v100[v2])
    > head
done:
    { v1 == 55 & v2 != 0, skip
    \ sub
skip:
    ~ call 2, entry
    ~ fetch v21
    % 2
    & 0
    O
sub:
    < 0, 5, 6, done, v300[1], 0, 0, 1
    \ 0
page 2
    O
entry:
    text "　ｱｲｳ"
    ~ return v20 + 1
)";

TEST(Disassembler, AssembledProgramsComeBackByteForByte) {
  const auto pages = assembleOrThrow(kProgram);
  expectRoundTrip(pages);
}

TEST(Disassembler, ShowsCommandsLabelsAndTextReadably) {
  const std::string text = disassembleScenario(assembleOrThrow(kProgram));
  for (const char* expected : {"    header 01 02 03 04\n", "    start L0010\n", "    text \"ようこそ\"\n",
                               "    ! v1, v1 + v2 * (3 - v100[v2])\n", "    < 1, L003A, v2, 10, 1, 1\n",
                               "    > L0018\n", "    ~ call 2, L0009\n", "    ~ fetch v21\n",
                               "    ~ return v20 + 1\n", "    text \"　ｱｲｳ\"\n", "L0018:\n", "    \\ 0\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

TEST(Disassembler, ExactListingOfASmallPage) {
  // The jump takes 5 bytes from offset 8 and O sits at 0x0D, so the label falls on 0x0E. The
  // listing names it by that offset, since the pages do not hold the name "there".
  const auto pages = assembleOrThrow("page 1\n    @ there\n    O\nthere:\n    ! v64, 1\n");
  EXPECT_EQ(disassembleScenario(pages),
            "page 1\n"
            "    @ L000E\n"
            "    O\n"
            "L000E:\n"
            "    ! v64, 1\n"
            "\n");
}

TEST(Disassembler, SelectorFormsReadTheirSelectorsRow) {
  // The selector is the plain byte after the two letters, and it fixes how many expressions
  // follow: two for PF 2, five for PT 1. Each one ends in 0x7F, so 0x4A 0x7F reads as 10.
  const ScenarioPages pages = {{1, page({'P', 'F', 2, 0x4A, 0x7F, 0x41, 0x7F, 'P', 'T', 1, 0x81, 0x7F, 0x82, 0x7F,
                                          0x83, 0x7F, 0x40, 0x7F, 0x40, 0x7F, 'O'})}};
  const std::string text = disassembleScenario(pages);
  EXPECT_NE(text.find("PF 2, 10, 1"), std::string::npos) << text;
  EXPECT_NE(text.find("PT 1, v1, v2, v3, 0, 0"), std::string::npos) << text;
  expectRoundTrip(pages);
  // An unknown selector leaves the rest of the page as bytes.
  expectRoundTrip({{1, page({'P', 'F', 9, 0x4A, 0x7F, 'O'})}});
}

TEST(Disassembler, SoundFormsTakeTheShapeTheirValuesGive) {
  auto assembled = assembleScenario("page 1\n SV 7\n SV 2, v1 + 1\n SV 5, v3\n SX 1, 1, 500, 0, 1\n SX 3, 2, v4\n"
                                    " SX 9, 4, v5\n SX 0, 3\n SX 0, 200\n O\n");
  ASSERT_TRUE(assembled.ok()) << describe(assembled.errors.front());
  const std::string text = disassembleScenario(assembled.pages);
  // The last entry includes the O line, which appears only if the SX before it ended at the right
  // byte.
  for (const char* line : {"SV 7\n", "SV 2, v1 + 1\n", "SV 5, v3\n", "SX 1, 1, 500, 0, 1\n", "SX 3, 2, v4\n",
                           "SX 9, 4, v5\n", "SX 0, 3\n", "SX 0, 200\n    O\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
  expectRoundTrip(assembled.pages);
  // A computed selector: the length is not known before the run, so the
  // rest of the page is bytes.
  std::unique_ptr<Expression> selector;
  std::string error;
  ASSERT_TRUE(parseExpression("v2", selector, error)) << error;
  Bytes body = {'S', 'V'};
  ASSERT_TRUE(encodeExpression(*selector, body, error)) << error;
  body.push_back('O');
  // page() takes only a braced list, so the body built at run time is appended to an empty page.
  Bytes computed = page({});
  computed.insert(computed.end(), body.begin(), body.end());
  const std::string listing = disassembleScenario({{1, computed}});
  EXPECT_NE(listing.find("    bytes 53 56"), std::string::npos) << listing;
  // The final O must not show up as a command, because nothing tells where the SV statement ends.
  EXPECT_EQ(listing.find("    O\n"), std::string::npos) << listing;
  expectRoundTrip({{1, computed}});
}

TEST(Disassembler, NonCanonicalEncodingsBecomeBytes) {
  // '!' v1 with the constant 1 in its two-byte form, then 'O'.
  const ScenarioPages pages{{1, page({'!', 0x81, 0x00, 0x01, 0x7F, 'O'})}};
  // The canonical form of 1 is the single byte 0x41. The longer form still has a known end, so
  // only this statement turns into bytes and the O after it is listed as a command.
  const std::string text = disassembleScenario(pages);
  EXPECT_NE(text.find("    bytes 21 81 00 01 7f\n    O\n"), std::string::npos) << text;
  expectRoundTrip(pages);
}

TEST(Disassembler, ACommandWithoutATableFormTakesTheRestOfThePage) {
  // Find a command letter that the table knows but has no form for.
  int letter = -1;
  for (int c = 'A'; c <= 'Z' && letter < 0; ++c) {
    if (!script::takesSubcommand(static_cast<char>(c)) && !core::findCommandForm(static_cast<char>(c), -1)) letter = c;
  }
  if (letter < 0) GTEST_SKIP() << "every single-letter command has a form";
  // The second O lies behind the letter without a form, so it must come out as 4f among the bytes,
  // while the first is still a command.
  const ScenarioPages pages{{1, page({'O', static_cast<uint8_t>(letter), 'O', 0x41})}};
  const std::string text = disassembleScenario(pages);
  EXPECT_NE(text.find("has no form in the command table"), std::string::npos) << text;
  EXPECT_NE(text.find("    bytes " + [&] {
                char buffer[4];
                std::snprintf(buffer, sizeof buffer, "%02x", letter);
                return std::string(buffer);
              }() + " 4f 41\n"),
            std::string::npos)
      << text;
  expectRoundTrip(pages);
}

// With the body at offset 8, the text fills offsets 14 to 17 and the first jump, to 16, hits its
// second character. The bytes 00 to 04 fill 18 to 22 and the second jump, to 21, hits the 03.
TEST(Disassembler, LabelsSplitTextAndBytesWhereJumpsLand) {
  // A jump into the second character of a text run, and one into a byte run.
  const ScenarioPages pages{{1, page({'@', 16, 0, 0, 0, 'O', 0x82, 0xA0, 0x82, 0xA2, 0x00, 0x01, 0x02, 0x03, 0x04, '@', 21, 0, 0, 0, 0x7F})}};
  const std::string text = disassembleScenario(pages);
  EXPECT_NE(text.find("    text \"あ\"\nL0010:\n    text \"い\"\n"), std::string::npos) << text;
  expectRoundTrip(pages);
}

TEST(Disassembler, ShortAndOddPages) {
  // The first two cases are shorter than the 8-byte header. In the last, page 4 calls offset 9 of
  // page 3, one byte into the call that begins at 8.
  const ScenarioPages cases[] = {
      {{1, {}}},
      {{1, {0x41, 0x42}}},
      {{1, page({})}},
      {{1, page({0x82})}},                  // a lead byte at the very end
      {{1, page({'!', 0x81})}},             // arguments past the end
      {{1, page({'@', 1, 2})}},
      {{1, page({'~', 0xFF, 0xFF, 0x81, 0x00})}},  // fetch whose end byte is not 0x7F
      {{1, page({'<', 0, 1})}},
      {{1, page({0x20, 0x20, '}', 'a', 0x00})}},
      {{1, page({}, 0xFFFFFFF0)}},
      {{3, page({'~', 3, 0, 8, 0, 0, 0})}, {4, page({'~', 3, 0, 9, 0, 0, 0})}},
  };
  for (const auto& pages : cases) expectRoundTrip(pages, disassembleScenario(pages));
}

// Random pages made of real statements, jumps to random offsets, statements
// with one byte changed, and random bytes.
Bytes randomPage(std::mt19937& random) {
  // Built once, on the first call. Each line is assembled as a page of its own, whose bytes serve
  // as one statement. At least one line must assemble, since the size of this list is a divisor
  // below.
  static const std::vector<Bytes> kStatements = [] {
    std::vector<Bytes> statements;
    for (const char* line : {"! v1, v2 + 3 * (v70 - 1)", "! v100[v1], 16383", "{ v1 == 2 | v3 < 4, 0x10", "\\ 0",
                             "% v1 / 2", "& 0", "O", "< 1, 0x12, v2, 10, 1, 1", "< 0, 3, 4, 0x12, v300[v2], 0, 1, 2",
                             "~ call 2, 0x08", "~ return v5 ^ 7", "~ fetch v1023", "text \"テスト　ｱ\"",
                             "text \"\\x81\\x7f\"", "SV 5, v3", "SX 1, 1, 10, 50, 0", "SX 9, 4, v2",
                             "US v10, 3", "UG v10, 3", "UR v7", "UC 1, 2"}) {
      auto result = assembleScenario(std::string("page 1 raw\n") + line + "\n");
      if (result.ok()) statements.push_back(result.pages.at(1));  // forms not in the table are left out
    }
    return statements;
  }();
  // The start address falls between 8 and 31. One page in eight also gets a random high byte,
  // which can move it far past the end.
  Bytes bytes{static_cast<uint8_t>(random()), 0, 0, 0, static_cast<uint8_t>(8 + random() % 24), 0, 0, 0};
  if (random() % 8 == 0) bytes[5] = static_cast<uint8_t>(random());
  const int pieces = static_cast<int>(random() % 12);
  for (int i = 0; i < pieces; ++i) {
    const unsigned choice = random() % 10;
    if (choice < 5) {
      const auto& statement = kStatements[random() % kStatements.size()];
      bytes.insert(bytes.end(), statement.begin(), statement.end());
    } else if (choice < 7) {
      // Targets from 0 to 99 can fall in the header, inside a statement or past the end of a short
      // page.
      bytes.insert(bytes.end(), {'@', static_cast<uint8_t>(random() % 100), 0, 0, 0});
    } else if (choice < 9) {
      Bytes statement = kStatements[random() % kStatements.size()];
      statement[random() % statement.size()] = static_cast<uint8_t>(random());
      bytes.insert(bytes.end(), statement.begin(), statement.end());
    } else {
      for (unsigned n = random() % 4; n > 0; --n) bytes.push_back(static_cast<uint8_t>(random()));
    }
  }
  if (random() % 6 == 0) bytes.resize(random() % (bytes.size() + 1));  // cut anywhere, short pages included
  return bytes;
}

TEST(Disassembler, RandomPagesComeBackByteForByte) {
  std::mt19937 random(20240601);
  for (int round = 0; round < 500; ++round) {
    ScenarioPages pages;
    const int count = 1 + static_cast<int>(random() % 3);
    // Numbers run from 1 to 4 and may repeat, in which case the later page replaces the earlier
    // one, so a round can hold fewer pages than count.
    for (int i = 0; i < count; ++i) pages[1 + static_cast<int>(random() % 4)] = randomPage(random);
    expectRoundTrip(pages, "round " + std::to_string(round));
    if (HasFatalFailure() || HasNonfatalFailure()) break;
  }
}

}  // namespace
}  // namespace vantor::testkit
