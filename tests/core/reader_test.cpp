// The raw readers: string arguments and text runs.
#include <gtest/gtest.h>

#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

TEST(StringArgumentTest, StopsAtTheColonAtACharacterBoundary) {
  DecoderFixture f;
  f.load(page({'a', 'b', 'c', ':', 'O'}));
  std::string text = "old";
  f.reader().readStringArgument(text);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(f.reader().peekByte(), 'O');
  // A ':' as the second byte of a pair is part of the pair; half-width
  // katakana count as lead bytes here.
  f.load(page({0x81, ':', 0xB1, 'x', ':', 'O'}));
  f.reader().readStringArgument(text);
  EXPECT_EQ(text, std::string("\x81:\xB1x"));
  EXPECT_EQ(f.reader().peekByte(), 'O');
}

TEST(StringArgumentTest, WithoutAColonItEndsAtThePageEnd) {
  DecoderFixture f;
  f.load(page({'a', 'b'}));
  std::string text;
  f.reader().readStringArgument(text);
  EXPECT_TRUE(f.reader().overrun());
  f.load(page({'a', 0x82}));
  f.reader().readStringArgument(text);
  EXPECT_TRUE(f.reader().overrun());
}

TEST(TextRunTest, TakesBlanksKatakanaAndPairs) {
  DecoderFixture f;
  f.load(page({0x20, 0xA0, 0xDF, 0x88, 0x9F, 0xE0, 0x40, '!'}));
  std::string text;
  EXPECT_TRUE(f.reader().readTextRun(text));
  EXPECT_EQ(text, std::string("\x20\xA0\xDF\x88\x9F\xE0\x40"));
  EXPECT_EQ(f.reader().peekByte(), '!');
}

TEST(PendingTextTest, FullWidthBlanksAreNotTheStartOfAPage) {
  // Only blanks: printed (converted to full width) without a key wait.
  DecoderFixture f;
  ASSERT_TRUE(f.decoder().setUpScreen(640, 400, false));
  f.load(page({0x81, 0x40, 0x20, 'O'}));
  f.step();
  ASSERT_EQ(f.decoder().messages().printedRuns().size(), 1u);
  EXPECT_EQ(f.decoder().messages().printedRuns()[0], std::string("\x81\x40\x81\x40"));
}

}  // namespace
}  // namespace vantor::testing
