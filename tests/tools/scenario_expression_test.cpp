/*
 * Pins down the byte forms of expressions and variable references in both directions. Expression
 * text is parsed into a tree and encoded as reverse Polish bytes ending in 0x7F, then decoded and
 * formatted again. Malformed bytes must yield no value but still report where they end, while
 * bytes that run out are reported as leaving the page. References have a narrower range and no end
 * byte of their own, so they are tested apart.
 */
#include "testkit/scenario_expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor::testkit {
namespace {

using Bytes = std::vector<uint8_t>;

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failed parse the
// null check keeps the encoder from being given a missing tree.
Bytes compile(const std::string& text) {
  std::unique_ptr<Expression> expression;
  std::string error;
  EXPECT_TRUE(parseExpression(text, expression, error)) << text << ": " << error;
  Bytes out;
  if (expression) {
    EXPECT_TRUE(encodeExpression(*expression, out, error)) << text << ": " << error;
  }
  return out;
}

struct ExpressionCase {
  std::string text;
  Bytes bytes;
  // This can differ from text, because the bytes keep neither the number's notation nor spare
  // parentheses: 0x10 comes back as 16 and ((8 / 2)) as 8 / 2.
  std::string shown;  // how the disassembler shows the bytes again
};

class ExpressionBytes : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(ExpressionBytes, CompilesToReversePolishAndBack) {
  const auto& c = GetParam();
  EXPECT_EQ(compile(c.text), c.bytes);
  auto decoded = decodeExpression(c.bytes, 0);
  ASSERT_TRUE(decoded.withinPage);
  EXPECT_EQ(decoded.end, c.bytes.size());
  ASSERT_NE(decoded.value, nullptr);
  EXPECT_EQ(formatExpression(*decoded.value), c.shown);
}

// Constants up to 51 take one byte, 0x40 plus the value, so 51 is 0x73; the operators begin at
// 0x74. From 52 on there are two bytes, high byte first: 256 is 01 00. Variables up to 63 are 0x80
// plus the number, and larger ones put the high bits in a lead byte from 0xC0, so v1296 is C5 10,
// 5 * 256 + 16. An element is C0 00, a 16-bit number, then an index with its own 0x7F.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionBytes,
    ::testing::Values(
        ExpressionCase{"1", {0x41, 0x7F}, "1"}, ExpressionCase{"0", {0x40, 0x7F}, "0"},
        ExpressionCase{"51", {0x73, 0x7F}, "51"}, ExpressionCase{"52", {0x00, 0x34, 0x7F}, "52"},
        ExpressionCase{"256", {0x01, 0x00, 0x7F}, "256"}, ExpressionCase{"16383", {0x3F, 0xFF, 0x7F}, "16383"},
        ExpressionCase{"0x10", {0x50, 0x7F}, "16"}, ExpressionCase{"'A'", {0x00, 0x41, 0x7F}, "65"},
        ExpressionCase{"v0", {0x80, 0x7F}, "v0"}, ExpressionCase{"v63", {0xBF, 0x7F}, "v63"},
        ExpressionCase{"v64", {0xC0, 0x40, 0x7F}, "v64"}, ExpressionCase{"v1296", {0xC5, 0x10, 0x7F}, "v1296"},
        ExpressionCase{"v16383", {0xFF, 0xFF, 0x7F}, "v16383"},
        ExpressionCase{"v100[2]", {0xC0, 0x00, 0x00, 0x64, 0x42, 0x7F, 0x7F}, "v100[2]"},
        ExpressionCase{"v40000[v1 + 1] * 2", {0xC0, 0x00, 0x9C, 0x40, 0x81, 0x41, 0x79, 0x7F, 0x42, 0x77, 0x7F},
                       "v40000[v1 + 1] * 2"},
        ExpressionCase{"1 + 2 * 3", {0x41, 0x42, 0x43, 0x77, 0x79, 0x7F}, "1 + 2 * 3"},
        ExpressionCase{"(1 + 2) * 3", {0x41, 0x42, 0x79, 0x43, 0x77, 0x7F}, "(1 + 2) * 3"},
        ExpressionCase{"10 - 3 - 2", {0x4A, 0x43, 0x7A, 0x42, 0x7A, 0x7F}, "10 - 3 - 2"},
        ExpressionCase{"10 - (3 - 2)", {0x4A, 0x43, 0x42, 0x7A, 0x7A, 0x7F}, "10 - (3 - 2)"},
        ExpressionCase{"((8 / 2))", {0x48, 0x42, 0x78, 0x7F}, "8 / 2"},
        ExpressionCase{"v1 == 2 & v2 != 3", {0x81, 0x42, 0x7B, 0x82, 0x43, 0x7E, 0x74, 0x7F}, "v1 == 2 & v2 != 3"},
        ExpressionCase{"1 | 2 ^ 3 & 4", {0x41, 0x42, 0x43, 0x44, 0x74, 0x76, 0x75, 0x7F}, "1 | 2 ^ 3 & 4"},
        ExpressionCase{"(1 | 2) & 3", {0x41, 0x42, 0x75, 0x43, 0x74, 0x7F}, "(1 | 2) & 3"},
        ExpressionCase{"v1 < v2 == v3 > 5", {0x81, 0x82, 0x7C, 0x83, 0x45, 0x7D, 0x7B, 0x7F}, "v1 < v2 == v3 > 5"}));

TEST(ExpressionErrors, AreReportedNotCompiled) {
  const std::pair<std::string, std::string> cases[] = {
      {"16384", "larger than 16383"},
      {"v16384", "above 16383"},
      {"v65536[1]", "above 65535"},
      {"1 +", "expression expected"},
      {"(1", "missing ')'"},
      {"v1[2", "missing ']'"},
      {"v", "variable number"},
      {"1 2", "unexpected"},
      {"abc", "unexpected"},
      {"'ab'", "unterminated"},
      {"99999999999", "too large"},
      {std::string(300, '(') + "1" + std::string(300, ')'), "nested too deeply"},
  };
  for (const auto& [text, message] : cases) {
    std::unique_ptr<Expression> expression;
    std::string error;
    Bytes out;
    // Encoding runs only after a successful parse, so a message may come from either step.
    const bool ok = parseExpression(text, expression, error) && encodeExpression(*expression, out, error);
    EXPECT_FALSE(ok) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << " gave: " << error;
  }
}

// The end still has to be right, so that a reader can go on behind the bad bytes. In the last
// case, taking C0 05 for a plain variable would end at the first 0x7F, at 6; the expected 7 shows
// that an index was read.
TEST(ExpressionDecoding, NonCanonicalOrMalformedBytesGiveNoValue) {
  const std::pair<Bytes, size_t> cases[] = {
      {{0x00, 0x01, 0x7F}, 3},                    // 1 in the two-byte form
      {{0x41, 0x41, 0x7F}, 3},                    // two values left
      {{0x79, 0x7F}, 2},                          // operator without operands
      {{0x7F}, 1},                                // nothing to pop
      {{0xC0, 0x05, 0x00, 0x64, 0x41, 0x7F, 0x7F}, 7},  // element with c != 0
  };
  for (const auto& [bytes, end] : cases) {
    auto decoded = decodeExpression(bytes, 0);
    EXPECT_TRUE(decoded.withinPage);
    EXPECT_EQ(decoded.end, end);
    EXPECT_EQ(decoded.value, nullptr);
  }
}

// In the last input the 0x7F closes only the index, so the expression around it is still open when
// the bytes run out.
TEST(ExpressionDecoding, StopsAtThePageEnd) {
  for (const Bytes& bytes : {Bytes{0x41}, Bytes{0x01}, Bytes{0xC0, 0x00, 0x00}, Bytes{0xC0, 0x00, 0x00, 0x64, 0x41, 0x7F}}) {
    auto decoded = decodeExpression(bytes, 0);
    EXPECT_FALSE(decoded.withinPage);
    EXPECT_EQ(decoded.end, bytes.size());
  }
}

TEST(ExpressionDecoding, DeepNestingIsBoundedNotRecursed) {
  Bytes bytes;
  for (int i = 0; i < 5000; ++i) bytes.insert(bytes.end(), {0xC0, 0x00, 0x00, 0x01});
  bytes.push_back(0x41);
  // One end byte closes each of the 5000 indexes and one more closes the whole expression. The end
  // must be found even though no value is built.
  bytes.insert(bytes.end(), 5001, 0x7F);
  auto decoded = decodeExpression(bytes, 0);
  EXPECT_TRUE(decoded.withinPage);
  EXPECT_EQ(decoded.end, bytes.size());
  EXPECT_EQ(decoded.value, nullptr);
}

struct ReferenceCase {
  std::string text;
  bool resolved;
  Bytes bytes;  // empty: an error
};

// The lead byte carries only two high bits here, so v1023 is C3 FF and v1024 is refused, though an
// expression could hold it. An element is accepted only when resolved is true.
TEST(VariableReferences, EncodeAsTheReaderReadsThem) {
  const ReferenceCase cases[] = {
      {"v12", true, {0x8C}},
      {"v63", false, {0xBF}},
      {"v64", true, {0xC0, 0x40}},
      {"v272", false, {0xC1, 0x10}},
      {"v1023", true, {0xC3, 0xFF}},
      {"v100[v1]", true, {0xC0, 0x00, 0x00, 0x64, 0x81, 0x7F}},
      {"v1024", true, {}},
      {"v100[v1]", false, {}},
  };
  for (const auto& c : cases) {
    VariableReference reference;
    std::string error;
    Bytes out;
    const bool ok = parseVariableReference(c.text, reference, error) &&
                    encodeVariableReference(reference, c.resolved, out, error);
    EXPECT_EQ(ok, !c.bytes.empty()) << c.text << ": " << error;
    if (!ok) continue;
    EXPECT_EQ(out, c.bytes) << c.text;
    auto decoded = decodeVariableReference(out, 0, c.resolved);
    EXPECT_TRUE(decoded.canonical);
    EXPECT_EQ(decoded.end, out.size());
    EXPECT_EQ(formatVariableReference(decoded.value), c.text);
  }
}

TEST(VariableReferences, UseTheLowTwoBitsOfTheLeadByte) {
  // As an expression operand 0xC5 0x10 is v1296; as a reference it is v272,
  // which the assembler writes as 0xC1 0x10.
  auto decoded = decodeVariableReference(Bytes{0xC5, 0x10}, 0, true);
  EXPECT_EQ(decoded.value.number, 272u);
  EXPECT_FALSE(decoded.canonical);
  // The byte 0x05 reads as v5, but the encoder writes 0x85, so it is not canonical.
  auto small = decodeVariableReference(Bytes{0x05}, 0, true);
  EXPECT_EQ(small.value.number, 5u);
  EXPECT_FALSE(small.canonical);
  auto unresolvedArray = decodeVariableReference(Bytes{0xC0, 0x00, 0x00, 0x01, 0x41, 0x7F}, 0, false);
  EXPECT_FALSE(unresolvedArray.canonical);
  // Without resolving, reading stops after C0 00 and leaves the element's number and index unread.
  EXPECT_EQ(unresolvedArray.end, 2u);
}

}  // namespace
}  // namespace vantor::testkit
