// Expressions and variable references read from page bytes.
#include <gtest/gtest.h>

#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

// The name becomes the test's suffix. The bytes hold only the expression and its 0x7F; the test
// adds the page header and a trailing 'O'.
struct ExpressionCase {
  const char* name;
  std::vector<uint8_t> bytes;
  uint16_t expected;
};

class ExpressionTest : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(ExpressionTest, Evaluates) {
  DecoderFixture f;
  f.setVar(5, 1000);
  // The two values tell apart two ways of reading 0xC5 0x10. Six bits of 0xC5 give 5, so variable
  // 0x510 and 77; two bits give 1, so variable 0x110 and 55. Evaluating must yield 77, while
  // readVariable uses the two-bit form.
  f.setVar(0x510, 77);
  f.setVar(0x110, 55);
  std::vector<uint8_t> bytes = {0, 0, 0, 0, 8, 0, 0, 0};
  bytes.insert(bytes.end(), GetParam().bytes.begin(), GetParam().bytes.end());
  bytes.push_back('O');
  f.load(bytes);
  EXPECT_EQ(f.reader().evaluate(), GetParam().expected);
  EXPECT_FALSE(f.reader().overrun());
  // Depth 0 shows that the result was popped and no operand is left for the next expression.
  EXPECT_EQ(f.reader().expressionDepth(), 0);
  EXPECT_EQ(f.reader().peekByte(), 'O') << "the reader stops right after 0x7F";
}

// Operands come before their operator: 0x47 0x45 0x7A is 7 - 5 = 2. A short constant is 0x40 plus
// its value and stops at 0x73 (51), because 0x74 is already an operator. A long one is two bytes,
// high byte first: 0x01 0x2C is 300, and 300 * 300 = 90000 is held at 65535. AddSaturates needs
// five operands, since four times 16383 is only 65532. In UnboundArrayElement the first 0x7F ends
// the index and the second the whole expression; variable 3 plus index 2 reads variable 5.
INSTANTIATE_TEST_SUITE_P(
    Forms, ExpressionTest,
    ::testing::Values(ExpressionCase{"ShortConstant", {0x41, 0x7F}, 1},
                      ExpressionCase{"LongConstant", {0x01, 0x00, 0x7F}, 256},
                      ExpressionCase{"LargestLong", {0x3F, 0xFF, 0x7F}, 16383},
                      ExpressionCase{"LargestShort", {0x73, 0x7F}, 51},
                      ExpressionCase{"And", {0x4C, 0x4A, 0x74, 0x7F}, 12 & 10},
                      ExpressionCase{"Or", {0x4C, 0x4A, 0x75, 0x7F}, 12 | 10},
                      ExpressionCase{"Xor", {0x4C, 0x4A, 0x76, 0x7F}, 12 ^ 10},
                      ExpressionCase{"MulSaturates", {0x01, 0x2C, 0x01, 0x2C, 0x77, 0x7F}, 65535},
                      ExpressionCase{"Mul", {0x47, 0x46, 0x77, 0x7F}, 42},
                      ExpressionCase{"Div", {0x47, 0x42, 0x78, 0x7F}, 3},
                      ExpressionCase{"DivByZero", {0x47, 0x40, 0x78, 0x7F}, 0},
                      ExpressionCase{"AddSaturates", {0x3F, 0xFF, 0x3F, 0xFF, 0x79, 0x3F, 0xFF, 0x79, 0x3F, 0xFF,
                                                      0x79, 0x3F, 0xFF, 0x79, 0x7F},
                                     65535},
                      ExpressionCase{"SubFloorsAtZero", {0x45, 0x47, 0x7A, 0x7F}, 0},
                      ExpressionCase{"Sub", {0x47, 0x45, 0x7A, 0x7F}, 2},
                      ExpressionCase{"Equal", {0x45, 0x45, 0x7B, 0x7F}, 1},
                      ExpressionCase{"Less", {0x45, 0x46, 0x7C, 0x7F}, 1},
                      ExpressionCase{"NotLess", {0x46, 0x46, 0x7C, 0x7F}, 0},
                      ExpressionCase{"Greater", {0x46, 0x45, 0x7D, 0x7F}, 1},
                      ExpressionCase{"NotEqual", {0x46, 0x45, 0x7E, 0x7F}, 1},
                      ExpressionCase{"ShortVariable", {0x85, 0x7F}, 1000},
                      ExpressionCase{"LongVariableUsesSixBits", {0xC5, 0x10, 0x7F}, 77},
                      ExpressionCase{"UnboundArrayElement", {0xC0, 0x00, 0x00, 0x03, 0x42, 0x7F, 0x7F}, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// Variables can hold more than the 16383 of a long constant, so a single addition passes the
// limit. 65000 + 1000 = 66000 must give 65535; wrapping at 16 bits would give 464.
TEST(ExpressionTest, AddSaturatingWithVariables) {
  DecoderFixture f;
  f.setVar(1, 65000);
  f.setVar(2, 1000);
  f.load(page({0x81, 0x82, 0x79, 0x7F}));
  EXPECT_EQ(f.reader().evaluate(), 65535);
}

TEST(ExpressionTest, MalformedStacksStayInBounds) {
  DecoderFixture f;
  // 200 pushes overflow the 128-entry stack; then operators and ends pop
  // far more than was pushed.
  std::vector<uint8_t> bytes = {0, 0, 0, 0, 8, 0, 0, 0};
  for (int i = 0; i < 200; ++i) bytes.push_back(0x41);
  bytes.push_back(0x7F);
  for (int i = 0; i < 300; ++i) bytes.push_back(0x79);
  bytes.push_back(0x7F);
  bytes.push_back(0x7F);
  f.load(bytes);
  // Each call reads up to one of the three 0x7F bytes. The first two results are left unchecked;
  // the third expression is empty and must give 0.
  f.reader().evaluate();
  f.reader().evaluate();
  EXPECT_EQ(f.reader().evaluate(), 0);
  EXPECT_GE(f.reader().expressionDepth(), 0);
}

// Without a 0x7F only the page length can stop the evaluation. Overrun is what reports this, so
// the returned value is not checked.
TEST(ExpressionTest, StopsAtThePageEnd) {
  DecoderFixture f;
  f.load(page({0x41, 0x42, 0x79}));
  f.reader().evaluate();
  EXPECT_TRUE(f.reader().overrun());
}

TEST(ExpressionTest, DeepNestingIsRefused) {
  DecoderFixture f;
  std::vector<uint8_t> bytes = {0, 0, 0, 0, 8, 0, 0, 0};
  // Each group opens an array reference whose index expression starts with the next group, so the
  // nesting goes 100000 deep. Without a depth limit, recursion this deep could exhaust the native
  // stack. Refusal shows in the same overrun flag as reading past the page.
  for (int i = 0; i < 100000; ++i) bytes.insert(bytes.end(), {0xC0, 0x00, 0x00, 0x01});
  f.load(bytes);
  f.reader().evaluate();
  EXPECT_TRUE(f.reader().overrun());
}

TEST(VariableReferenceTest, EncodingsAndBindings) {
  DecoderFixture f;
  auto& vars = f.reader().variables();
  // Two bytes 0xC5 0x10 as a reference use only the low two bits of 0xC5.
  f.load(page({0xC5, 0x10}));
  script::VariableAddress a;
  ASSERT_TRUE(f.reader().readVariable(true, a));
  EXPECT_EQ(a, (script::VariableAddress{0, 0x110}));

  // Variable 10 bound to page 3 with base 100, index variable 11 = 5.
  vars.page(3).values.assign(200, 0);
  vars.binding(10) = script::Binding{11, 3, 100};
  f.setVar(11, 5);
  // A resolved plain reference adds the index variable to the base: 100 + 5 = 105 on page 3.
  f.load(page({0x8A}));
  ASSERT_TRUE(f.reader().readVariable(true, a));
  EXPECT_EQ(a, (script::VariableAddress{3, 105}));
  // The array form takes its index from the expression in the bytes, not from variable 11: 100 + 2
  // = 102.
  f.load(page({0xC0, 0x00, 0x00, 0x0A, 0x42, 0x7F}));
  ASSERT_TRUE(f.reader().readVariable(true, a));
  EXPECT_EQ(a, (script::VariableAddress{3, 102}));
  // Unresolved references name the bound variable itself; the array
  // form fails.
  f.load(page({0x8A}));
  ASSERT_TRUE(f.reader().readVariable(false, a));
  EXPECT_EQ(a, (script::VariableAddress{0, 10}));
  f.load(page({0xC0, 0x00, 0x00, 0x0A, 0x42, 0x7F}));
  EXPECT_FALSE(f.reader().readVariable(false, a));
  // readVariableWithEnd wants 0x7F after the reference.
  f.load(page({0x85, 0x7F}));
  EXPECT_TRUE(f.reader().readVariableWithEnd(true, a));
  f.load(page({0x85, 0x7E}));
  EXPECT_FALSE(f.reader().readVariableWithEnd(true, a));
}

TEST(VariableBankTest, OutsideAPageReadsZeroAndIgnoresWrites) {
  script::VariableBank bank;
  bank.set({7, 3}, 9);  // page 7 does not exist
  EXPECT_EQ(bank.get({7, 3}), 0);
  bank.page(2).values.assign(4, 0);
  // Four values give indices 0 to 3, so 4 is the first one outside the page.
  bank.set({2, 4}, 9);
  EXPECT_EQ(bank.get({2, 4}), 0);
  bank.set({2, 3}, 9);
  EXPECT_EQ(bank.get({2, 3}), 9);
  // A binding to a page that does not exist.
  bank.binding(20) = script::Binding{0, 9, 0};
  // Resolving still yields an address here; it is set and get that must cope with the absent page.
  bank.set(bank.resolve(20), 5);
  EXPECT_EQ(bank.get(bank.resolve(20)), 0);
  // Page 0 holds 65 537 variables; the last is reachable.
  bank.set({0, 65535}, 1);
  EXPECT_EQ(bank.get({0, 65535}), 1);
  // The indices run from 0 to 65536, so one variable lies beyond 65535. The flow tests read it
  // through main(65536).
  EXPECT_EQ(bank.page(0).count(), 65537u);
}

}  // namespace
}  // namespace vantor::testing
