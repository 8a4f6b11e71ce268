// Array pages, bulk arithmetic, bit sets, floating-point registers and data
// tables ('D', 'N', '#', 'F').
#include <gtest/gtest.h>

#include "testkit/scenario_assembler.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

using host::EndReason;

// The closing O ends the run and counts as a step, so a body of one command that succeeds gives
// two steps.
std::vector<uint8_t> pageOf(const std::string& body) {
  return testkit::assembleOrThrow("page 1\n" + body + "\n O\n").at(1);
}

void runBody(DecoderFixture& f, const std::string& body) {
  f.load(pageOf(body));
  f.run();
}

// Reads n variables in a row, starting at from, so that a whole run can be compared in one
// expectation.
std::vector<uint16_t> getRun(DecoderFixture& f, uint16_t from, int n) {
  std::vector<uint16_t> out;
  for (int i = 0; i < n; ++i) out.push_back(f.var(static_cast<uint16_t>(from + i)));
  return out;
}

TEST(ArrayCommandsTest, CreateAndDescribePages) {
  DecoderFixture f;
  runBody(f, "DC 3, 9, 1\n DI 3, v1, v2\n DI 0, v3, v4\n DI 4, v5, v6\n DI 300, v7, v8");
  EXPECT_EQ(f.reader().variables().page(3).count(), 10u);
  EXPECT_TRUE(f.reader().variables().page(3).inUse);
  // The pairs are in-use flag and count. Page 3 gives 1 and 10, because the second operand of DC
  // is the highest index; page 0 gives 0 and 1, and pages 4 and 300 give zeros.
  EXPECT_EQ(getRun(f, 1, 8), (std::vector<uint16_t>{1, 10, 0, 1, 0, 0, 0, 0}));
}

TEST(ArrayCommandsTest, ResizeKeepsValues) {
  DecoderFixture f;
  runBody(f, "DC 2, 3, 0\n DF v100[0], 4, 7\n DC 2, 5, 0\n DC 2, 1, 0");
  const auto& page = f.reader().variables().page(2);
  // The last DC names 1 as the highest index, which leaves 1 + 1 = 2 elements.
  ASSERT_EQ(page.count(), 2u);
  EXPECT_EQ(page.values, (std::vector<uint16_t>{0, 0}));
}

TEST(ArrayCommandsTest, BadPagesEndTheRun) {
  // Page numbers run from 1 to 256, so 0 and 257 are the nearest bad ones for both DC and DS. The
  // raw bytes 44 5a spell D and Z, a sub-command that is refused.
  for (const char* line : {"DC 0, 9, 1", "DC 257, 9, 1", "DS v1, v2, 0, 0", "DS v1, v2, 0, 257", "bytes 44 5a"}) {
    DecoderFixture f;
    runBody(f, std::string(line) + "\n ! v9, 1");
    EXPECT_EQ(f.var(9), 0) << line;
    // The failing command itself is counted, and the assignment after it never runs.
    EXPECT_EQ(f.runControl().steps(), 1u) << line;
  }
}

TEST(ArrayCommandsTest, BindingsRouteVariables) {
  DecoderFixture f;
  f.setVar(1, 2);
  // v1 is 2, so the binding with base 3 leads v20 to element 5 of page 5, where 44 lands. After DR
  // the same name means the plain variable again, and 9 stays out of the page.
  runBody(f, "DC 5, 9, 1\n DS v1, v20, 3, 5\n ! v20, 44\n DR v20\n ! v20, 9");
  EXPECT_EQ(f.reader().variables().get({5, 5}), 44) << "index v1 + base 3";
  EXPECT_EQ(f.var(20), 9);
}

// BulkArithmetic fills v10 onwards from before and compares as many variables as after holds.
// RunsStopAtThePageEnd leaves before empty and compares after with the values of page 1.
struct RunCase {
  std::string line;
  std::vector<uint16_t> before;  // v10 on
  std::vector<uint16_t> after;
};

TEST(ArrayCommandsTest, BulkArithmetic) {
  // Sums and products wrap at 16 bits: 65535 + 5 gives 4, and 30000 * 3 = 90000 gives 24464.
  // Differences stop at 0, and dividing by 0 gives 0. NB must cope with overlapping runs in both
  // directions. NO handles bits from the top down, so the flags 1, 0, 1 pack into 0xA000. A 9
  // behind many of the runs shows that the count is respected.
  const RunCase cases[] = {
      {"N+ v10, 5, 3", {1, 65535, 2, 9}, {6, 4, 7, 9}},
      {"N- v10, 5, 3", {3, 5, 9, 9}, {0, 0, 4, 9}},
      {"N* v10, 3, 2", {2, 30000, 9}, {6, 24464, 9}},
      {"N* v10, 0, 2", {2, 3, 9}, {0, 0, 9}},
      {"N/ v10, 2, 2", {7, 9, 9}, {3, 4, 9}},
      {"N/ v10, 0, 2", {7, 9, 9}, {0, 0, 9}},
      {"N~ v10, 2", {0, 0xF0F0, 9}, {0xFFFF, 0x0F0F, 9}},
      {"N\\ v10, 3", {0, 7, 0, 9}, {1, 0, 1, 9}},
      {"NC v10, 2", {4, 5, 6}, {0, 0, 6}},
      {"DF v10, 2, 8", {4, 5, 6}, {8, 8, 6}},
      {"N& v10, 2, v13", {0xFF, 0x0F, 9, 0xF1, 0xF1}, {0xFF, 0x0F, 9, 0xF1, 0x01}},
      {"N| v10, 2, v13", {0xF0, 0x0F, 9, 0x01, 0x10}, {0xF0, 0x0F, 9, 0xF1, 0x1F}},
      {"N^ v10, 1, v11", {0xFF, 0x0F}, {0xFF, 0xF0}},
      {"NB v11, v10, 3", {1, 2, 3, 4}, {1, 1, 2, 3}},
      {"NB v10, v11, 3", {1, 2, 3, 4}, {2, 3, 4, 4}},
      {"N< v10, 5, 3, v13", {4, 5, 6}, {4, 5, 6, 1, 0, 0}},
      {"N= v10, 5, 3, v13", {4, 5, 6}, {4, 5, 6, 0, 1, 0}},
      {"N> v10, 5, 3, v13", {4, 5, 6}, {4, 5, 6, 0, 0, 1}},
      {"NP v10, v12, 2, v14", {1, 2, 1, 2, 9}, {1, 2, 1, 2, 1}},
      {"NP v10, v11, 2, v14", {1, 2, 1, 2, 9}, {1, 2, 1, 2, 0}},
      {"NP v10, v11, 0, v14", {1, 2, 1, 2, 9}, {1, 2, 1, 2, 1}},
      {"NR v10, v11", {17, 0}, {17, 4}},
      {"NR v10, v11", {65535, 0}, {65535, 255}},
      {"NR v10, v11", {1, 9}, {1, 1}},
      {"NO 0, v13, v10, 3", {1, 0, 1, 9}, {1, 0, 1, 0xA000}},
      {"NO 1, v11, v10, 4", {0x9000, 9, 9, 9, 9}, {0x9000, 1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    DecoderFixture f;
    uint16_t at = 10;
    for (uint16_t v : c.before) f.setVar(at++, v);
    runBody(f, c.line);
    EXPECT_EQ(getRun(f, 10, static_cast<int>(c.after.size())), c.after) << c.line;
    EXPECT_EQ(f.runControl().steps(), 2u) << c.line;
  }
}

TEST(ArrayCommandsTest, RunsStopAtThePageEnd) {
  const RunCase cases[] = {
      // page 1 holds 4 variables; the run starts at element 2
      {"N+ v100[2], 1, 5", {}, {0, 0, 1, 1}},
      {"DF v100[2], 9, 3", {}, {0, 0, 3, 3}},
      {"N\\ v100[2], 3", {}, {0, 0, 0, 0}},  // does not fit: nothing
      {"N= v100[0], 0, 5, v100[0]", {}, {0, 0, 0, 0}},
      {"NO 1, v100[3], v10, 32", {}, {0, 0, 0, 1}},
      {"DF v100[9], 9, 3", {}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    DecoderFixture f;
    // v10 and v11 supply the 32 one bits that NO unpacks; only the first finds room, in element 3.
    f.setVar(10, 0xFFFF);
    f.setVar(11, 0xFFFF);
    runBody(f, "DC 1, 3, 1\n DS v1, v100, 0, 1\n" + c.line);
    EXPECT_EQ(f.reader().variables().page(1).values, c.after) << c.line;
    EXPECT_EQ(f.runControl().steps(), 4u) << c.line;
  }
}

TEST(ArrayCommandsTest, MissingEndByteFails) {
  DecoderFixture f;
  // 8a is v10 and should be followed by the end byte 7f. The operands after it, 45 7f and 43 7f,
  // are well formed, so only the 00 can cause the failure.
  runBody(f, "bytes 4e 2b 8a 00 45 7f 43 7f\n ! v9, 1");  // N+ v10 followed by 0x00
  EXPECT_EQ(f.var(9), 0);
  EXPECT_EQ(f.runControl().reason(), EndReason::CommandFailed);
}

TEST(FloatRegistersTest, Calculator) {
  DecoderFixture f;
  f.decoder().setMessageDisplay(false);
  f.reader().strings()[1] = "\x82\x50\x81\x44\x82\x54";  // "１．５" in full width
  runBody(f,
          "ND 'C', 1, 7\n ND 'C', 2, 2\n ND '/', 3, 1, 2\n ND 'D', v10, 3\n ND 'M', 2, 3\n"
          "ND 'A', 1, 4\n ND '*', 5, 4, 2\n ND 'D', v11, 5\n ND '/', 6, 1, 9\n ND 'D', v12, 6\n"
          "ND 'C', 7, 3\n ND '-', 7, 9, 7\n ND 'D', v13, 7\n ND 'A', 9, 8\n ND 'D', v14, 8\n"
          "ND 'C', 300, 5\n ND 'D', v15, 300");
  EXPECT_EQ(f.var(10), 3) << "7 / 2 truncated";
  EXPECT_EQ(f.reader().strings()[2], "3.5");
  EXPECT_EQ(f.var(11), 3) << "1.5 * 2";
  EXPECT_EQ(f.var(12), 0) << "division by a zero register";
  EXPECT_EQ(f.var(13), 0xFFFD) << "-3 keeps its low 16 bits";
  EXPECT_EQ(f.var(14), 0) << "an empty text leaves the register";
  EXPECT_EQ(f.var(15), 0) << "register 300 does not exist";
  // The 17 ND commands and the closing O all run: neither the zero divisor, the empty text nor
  // register 300 ends the run.
  EXPECT_EQ(f.runControl().steps(), 18u);
}

TEST(FloatRegistersTest, AppendsWithAWidth) {
  DecoderFixture f;
  f.decoder().setMessageDisplay(false);
  f.load(pageOf("ND 'C', 1, 25\n ND 'H', 1, 4\n ND 'H', 1, 1\n ND 'H', 1, 0"));
  ASSERT_TRUE(f.step());
  // Width 4 pads "25" with two full-width spaces, width 1 keeps only the last digit, and width 0
  // does neither. The literal is split because "25" would otherwise be read as more digits of the
  // \x40 escape.
  const std::string expected[] = {"\x81\x40\x81\x40" "25", "5", "25"};
  for (const auto& text : expected) {
    ASSERT_TRUE(f.step());
    EXPECT_EQ(f.decoder().pendingText(), text);
  }
}

// A page with data after its code: "O" ends the code, the data follows at
// labels.
std::vector<uint8_t> dataPage(const std::string& code, const std::string& data) {
  return testkit::assembleOrThrow("page 1\n" + code + "\n O\n" + data).at(1);
}

TEST(DataTablesTest, PointerWithAndWithoutATable) {
  DecoderFixture f;
  auto bytes = dataPage("# table, 2\n F 0x02, v1, 0\n # table, 200\n F 0x03, v2, 0\n # 0xFFFFFF, 0\n F 0x03, v3, 0",
                        "table:\n bytes 00 00 00 00\n bytes 00 01 00 00\n");
  // The second table entry points at a word placed at offset 0x100.
  bytes.resize(0x104, 0);
  // Table entries count from 1 and are four bytes, low byte first, so entry 2 reads 00 01 00 00 as
  // offset 0x100. The words there are low byte first too: 34 12 is 0x1234.
  bytes[0x100] = 0x34;
  bytes[0x101] = 0x12;
  bytes[0x102] = 0x78;
  bytes[0x103] = 0x56;
  f.setVar(3, 77);
  f.load(bytes);
  f.run();
  EXPECT_EQ(f.var(1), 0x1234);
  EXPECT_EQ(f.var(2), 0x5678) << "entry 200 lies beyond the page: the pointer stays after the word";
  EXPECT_EQ(f.var(3), 77) << "any address is taken; reading beyond the page changes nothing";
  EXPECT_EQ(f.reader().dataPointer(), 0xFFFFFFu);
}

TEST(DataTablesTest, WordsAndTexts) {
  DecoderFixture f;
  f.load(dataPage("# data, 0\n F 0x04, v1, 3\n F 0x05, v5, 2\n F 0x02, v8, 1\n F 0x01, 3, 1\n F 0x01, 4, 1\n F 0x04, v10, 5\n",
                  "data:\n bytes 01 00 02 00 03 00 04 00 05 00 06 00\n bytes 61 00 62 63 00 64 65"));
  f.run();
  EXPECT_EQ(getRun(f, 1, 3), (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(getRun(f, 5, 2), (std::vector<uint16_t>{4, 5}));
  // F 0x05 leaves the pointer where it was, at the word 4, so word 1 from there is 5. Had it moved
  // on like F 0x04, this would read text bytes.
  EXPECT_EQ(f.var(8), 5) << "word 1 after the pointer";
  EXPECT_EQ(f.reader().strings()[3], "a") << "the text \\x06 skipped";
  EXPECT_EQ(f.reader().strings()[4], "de") << "a text cut by the page end is kept";
  // The cut text did not move the pointer, so the words start at "bc": 62 63, then 00 64. The
  // single byte 65 left over makes no word.
  EXPECT_EQ(getRun(f, 10, 3), (std::vector<uint16_t>{0x6362, 0x6400, 0})) << "words up to the page end";
}

TEST(DataTablesTest, RowsGoToTheColumns) {
  DecoderFixture f;
  f.load(dataPage("DC 1, 3, 1\n DC 2, 3, 1\n DC 3, 3, 1\n"
                  "DS v1, v100, 0, 1\n DS v1, v101, 0, 2\n DS v1, v102, 0, 3\n"
                  "F 0x06, v100[0], 0\n F 0x06, v101[1], 1\n F 0x06, v102[0], 2\n F 0x06, v5, 5000\n"
                  "# rows, 0\n F 0x07, 3, 2\n F 0x07, 4, 1\n F 0x02, v9, 0",
                  "rows:\n bytes 0a 00 14 00 1e 00 0b 00 15 00 1f 00 63 00"));
  f.run();
  const auto& vars = f.reader().variables();
  // The data is stored row by row: 10, 20, 30, then 11, 21, 31. Each column fills its own page
  // downwards from its bound element, so column 1, bound at v101[1], starts one element later.
  EXPECT_EQ(vars.page(1).values, (std::vector<uint16_t>{10, 11, 0, 0}));
  EXPECT_EQ(vars.page(2).values, (std::vector<uint16_t>{0, 20, 21, 0}));
  EXPECT_EQ(vars.page(3).values, (std::vector<uint16_t>{30, 31, 0, 0}));
  EXPECT_EQ(f.reader().columns().size(), 3u) << "column 5000 is ignored";
  // The refused read also leaves the pointer in place, on the word 63 00 = 99 behind the two rows.
  EXPECT_EQ(f.var(9), 99) << "four columns asked, three bound: nothing read";
}

TEST(DataTablesTest, BadSelectorFails) {
  // Selectors 0 and 8 lie on either side of 1 to 7; the operands that follow are complete, so only
  // the selector can be at fault.
  for (const char* line : {"bytes 46 00 41 7f 41 7f", "bytes 46 08 41 7f 41 7f"}) {
    DecoderFixture f;
    runBody(f, std::string(line) + "\n ! v9, 1");
    EXPECT_EQ(f.var(9), 0) << line;
  }
}

}  // namespace
}  // namespace vantor::testing
