/*
 * Feeds hand-written code streams to the three picture decoders, decodeRun8, decodeRun16 and
 * decodePlanes, and compares the output exactly. The 8-bit and 16-bit cases are tables run through
 * parameterised tests, while the planar streams are spelled out one by one. Besides the meaning of
 * each code, the cases fix the behaviour at the edges: runs cut at the end of the output, copies
 * from before the start, and input that ends inside a code.
 */
#include "archive/picture_runs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace vantor::archive {
namespace {

// One stream for decodeRun8. The width is the distance of a copy from the row above, and outSize
// should equal the length of expected, since the whole buffer is compared.
struct Run8Case {
  const char* name;
  std::vector<uint8_t> in;
  size_t width;
  size_t outSize;
  std::vector<uint8_t> expected;
};
// googletest finds this by argument lookup and prints the case name in place of a raw dump of the
// struct.
void PrintTo(const Run8Case& c, std::ostream* out) { *out << c.name; }

class Run8Test : public ::testing::TestWithParam<Run8Case> {};

TEST_P(Run8Test, Decodes) {
  const auto& c = GetParam();
  // The filler 0xEE shows which bytes the decoder left alone, as in cutCodeEndsDecode, where two
  // of them remain.
  std::vector<uint8_t> out(c.outSize, 0xEE);
  RunResult result = decodeRun8(c.in, out, c.width);
  EXPECT_EQ(out, c.expected);
  EXPECT_LE(result.produced, c.outSize);
}

// Bytes up to 0xF7 stand for themselves, and 0xF8 makes the next byte a literal. 0xFD fills with
// one byte, 0xFC repeats a pair, and 0xFF and 0xFE copy from one and two rows above. In
// copyBeforeFirstRowGivesZero a count byte of 0 copies three bytes, and the fourth keeps its
// filler. Copies go forward and may read what they have just written: with width 1, {5, 0xFF, 2}
// turns one 5 into six.
INSTANTIATE_TEST_SUITE_P(
    Cases, Run8Test,
    ::testing::Values(
        Run8Case{"literals", {1, 2, 0xF7}, 3, 3, {1, 2, 0xF7}},
        Run8Case{"escape", {0xF8, 0xF9, 5}, 2, 2, {0xF9, 5}},
        Run8Case{"skipCodesYieldNothing", {0xFA, 0xF9, 0xFB, 7}, 1, 1, {7}},
        Run8Case{"fill", {0xFD, 0, 9}, 4, 4, {9, 9, 9, 9}},
        Run8Case{"pairRepeat", {0xFC, 0, 1, 2}, 6, 6, {1, 2, 1, 2, 1, 2}},
        Run8Case{"copyRowAbove", {1, 2, 3, 0xFF, 0}, 3, 6, {1, 2, 3, 1, 2, 3}},
        Run8Case{"copyTwoRowsAbove", {1, 2, 3, 4, 0xFE, 0}, 2, 7, {1, 2, 3, 4, 1, 2, 3}},
        Run8Case{"overlappingCopyRepeats", {5, 0xFF, 2}, 1, 6, {5, 5, 5, 5, 5, 5}},
        Run8Case{"stopsAtOutputEnd", {0xFD, 10, 4, 1}, 1, 3, {4, 4, 4}},
        Run8Case{"copyBeforeFirstRowGivesZero", {0xFF, 0}, 4, 4, {0, 0, 0, 0xEE}},
        Run8Case{"cutCodeEndsDecode", {3, 0xFD, 2}, 1, 3, {3, 0xEE, 0xEE}},
        Run8Case{"emptyInput", {}, 1, 2, {0xEE, 0xEE}},
        // Runs longer than the decoder's eight-byte steps.
        Run8Case{"longLiteralRunEndsAtCode",
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7, 0xFD, 0, 9},
                 1,
                 15,
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7, 9, 9, 9, 9}},
        Run8Case{"longLiteralRunCutAtOutputEnd", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1, 10,
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        Run8Case{"codeInsideAWordOfLiterals", {1, 2, 3, 0xFF, 0, 4, 5, 6, 7, 8}, 3, 11,
                 {1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8}},
        Run8Case{"longPairRepeat", {0xFC, 5, 1, 2}, 1, 15, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1}},
        Run8Case{"longOverlappingCopy", {1, 2, 3, 0xFF, 7}, 3, 13, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}}),
    [](const auto& info) { return info.param.name; });

TEST(Run8, ReportsSkipCodes) {
  std::vector<uint8_t> out(1);
  EXPECT_TRUE(decodeRun8(std::vector<uint8_t>{0xFA, 1}, out, 1).skipCodes);
  // After the escape 0xF8, 0xFA is an ordinary literal and must not be reported as a skip code.
  EXPECT_FALSE(decodeRun8(std::vector<uint8_t>{0xF8, 0xFA}, out, 1).skipCodes);
}

// Decodes into a zeroed buffer and joins the bytes low byte first. Pixels the decoder never
// reached read as 0, which cases such as cutLiteralEnds expect.
std::vector<uint16_t> run16(const std::vector<uint8_t>& in, size_t width, size_t pixels) {
  std::vector<uint8_t> out(2 * pixels, 0);
  decodeRun16(in, out, width);
  std::vector<uint16_t> result;
  for (size_t i = 0; i < pixels; ++i) result.push_back(static_cast<uint16_t>(out[2 * i] | out[2 * i + 1] << 8));
  return result;
}

// There is no output size here: the length of expected decides how many pixels are decoded, so a
// shorter list also tests the cut at the end.
struct Run16Case {
  const char* name;
  std::vector<uint8_t> in;
  size_t width;
  std::vector<uint16_t> expected;
};
void PrintTo(const Run16Case& c, std::ostream* out) { *out << c.name; }

class Run16Test : public ::testing::TestWithParam<Run16Case> {};

TEST_P(Run16Test, Decodes) {
  const auto& c = GetParam();
  EXPECT_EQ(run16(c.in, c.width, c.expected.size()), c.expected);
}

// 0xF9 shares one byte between a group of pixels. Its bits land in the mask 0xE61C, the upper bits
// of red, green and blue, and each pixel adds one byte spread over the remaining mask 0x19E3. With
// the shared byte 0xFF, a following 4 gives 0xE61C | 0x20 = 0xE63C. 0xFA copies the pixel above
// and one to the right, 0xFB the one above and one to the left. In aboveLeft, pixel 3 at width 2
// reads pixel 3 - 2 - 1 = 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Run16Test,
    ::testing::Values(
        Run16Case{"literal", {0x34, 0x12, 0xF8, 0xFF, 0x00}, 2, {0x1234, 0x00FF}},
        Run16Case{"fill", {0xFD, 0x00, 0x34, 0x12}, 3, {0x1234, 0x1234, 0x1234}},
        Run16Case{"sharedTopBitsAll", {0xF9, 0x00, 0xFF, 0x00}, 1, {0xE61C}},
        Run16Case{"sharedTopBitsNone", {0xF9, 0x00, 0x00, 0xFF}, 1, {0x19E3}},
        Run16Case{"pairRepeat", {0xFC, 0x00, 1, 0, 2, 0}, 4, {1, 2, 1, 2}},
        Run16Case{"aboveRight", {1, 0, 2, 0, 0xFA}, 2, {1, 2, 2}},
        Run16Case{"aboveLeft", {1, 0, 2, 0, 3, 0, 0xFB}, 2, {1, 2, 3, 1}},
        Run16Case{"copyRowAbove", {1, 0, 2, 0, 0xFF, 0x00}, 2, {1, 2, 1, 2}},
        Run16Case{"copyTwoRowsAbove", {1, 0, 2, 0, 0xFE, 0x00}, 1, {1, 2, 1, 2}},
        Run16Case{"copyBeforeStartGivesZero", {0xFF, 0x00, 0xFB}, 4, {0, 0, 0}},
        Run16Case{"copyPartlyBeforeStart", {7, 0, 8, 0, 9, 0, 0xFE, 0x01}, 2, {7, 8, 9, 0, 7, 8}},
        Run16Case{"overlappingCopyRepeats", {5, 0, 0xFF, 0x01}, 1, {5, 5, 5, 5}},
        Run16Case{"overlappingCopyFromBeforeStart", {7, 0, 0xFF, 0x02}, 2, {7, 0, 7, 0, 7}},
        Run16Case{"fillStopsAtOutputEnd", {0xFD, 0x05, 4, 0}, 1, {4, 4}},
        Run16Case{"pairCutBetweenItsPixels", {0xFC, 0x00, 1, 0, 2, 0}, 4, {1, 2, 1}},
        Run16Case{"cutLiteralEnds", {5, 0, 6}, 1, {5, 0}},
        Run16Case{"cutSharedGroupKeepsWhatCame", {0xF9, 0x02, 0x00, 0x01}, 1, {0x0001, 0}},
        // Runs longer than the decoder's steps of four and eight bytes; only
        // the first byte of a literal pixel can be a code.
        Run16Case{"longLiteralRunEndsAtCode",
                  {1, 0xFF, 2, 0xF8, 3, 0, 4, 0xFD, 5, 0, 6, 0, 0xF7, 0xF9, 0xFD, 0x00, 0x34, 0x12},
                  1,
                  {0xFF01, 0xF802, 3, 0xFD04, 5, 6, 0xF9F7, 0x1234, 0x1234, 0x1234}},
        Run16Case{"longLiteralRunCutAtOutputEnd", {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}, 1, {1, 2, 3, 4, 5}},
        Run16Case{"longSharedGroupCutAtOutputEnd",
                  {0xF9, 0x05, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
                  1,
                  {0x19E3, 0, 0x19E3, 0, 0x19E3}},
        Run16Case{"longCutSharedGroupKeepsWhatCame",
                  {0xF9, 0x06, 0xFF, 1, 2, 3, 4, 5},
                  1,
                  {0xE61D, 0xE61E, 0xE61F, 0xE63C, 0xE63D, 0}},
        Run16Case{"longPairRepeat", {0xFC, 0x03, 1, 0, 2, 0}, 1, {1, 2, 1, 2, 1, 2, 1, 2, 1}},
        Run16Case{"longOverlappingCopy", {1, 0, 2, 0, 3, 0, 0xFF, 0x07}, 3, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}}),
    [](const auto& info) { return info.param.name; });

TEST(Planes, DecodesEveryCode) {
  // One column of 4 planes, height 2.
  std::vector<uint8_t> in = {
      1, 1, 0xAA,        // plane 0: fill 0xAA × 2
      6, 3, 1,           // plane 1: inverted copy of plane 0 -> 0x55 0x55
      2, 0, 0x10, 0x20,  // plane 2: pair
      7, 3, 200,         // plane 3: escaped 3, literal 200
  };
  // One column is 4 planes of 2 bytes, stored plane after plane, so plane p starts at byte 2p.
  // Code 6 inverts the copy that follows it, and code 7 makes the next byte a literal even if it
  // looks like a code.
  std::vector<uint8_t> out(8, 0xEE);
  decodePlanes(in, out, 1, 2);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xAA, 0xAA, 0x55, 0x55, 0x10, 0x20, 3, 200}));
}

TEST(Planes, CopiesThePreviousColumnAndSpillsIntoTheNextPlane) {
  std::vector<uint8_t> in = {
      1, 7, 9,  // column 0: eight bytes of 9 fill planes 0..3 (height 2), spilling over
      0, 7,     // column 1: copy of the previous column, all 8 bytes
  };
  // Two columns of 4 planes by 2 rows make 16 bytes. The previous column lies 8 bytes back, so the
  // single copy fills all of column 1, and a run need not stop at the end of a plane.
  std::vector<uint8_t> out(16, 0);
  decodePlanes(in, out, 2, 2);
  EXPECT_EQ(out, std::vector<uint8_t>(16, 9));
}

TEST(Planes, DamagedDataStaysInside) {
  std::vector<uint8_t> in = {0, 255, 3, 255, 5, 255, 1, 255, 4};  // copies before the start, long runs
  std::vector<uint8_t> out(8, 0xEE);
  decodePlanes(in, out, 1, 2);
  // The first code copies from before the start of the output. That must give 0, not the filler
  // 0xEE.
  EXPECT_EQ(out[0], 0);
  std::vector<uint8_t> empty;
  // An empty picture has nothing to compare; the call only has to return.
  decodePlanes(in, empty, 0, 0);
}

}  // namespace
}  // namespace vantor::archive
