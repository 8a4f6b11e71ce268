/*
 * Drives the decoder's message window directly, without a script. The tests set its public fields,
 * call a print, line feed, slot or frame operation, and read the outcome from the cursor, the
 * pageFull flag, the facet's count of drawn strings or the screen's pixels. Expected numbers rest
 * on the default slot, whose left edge is 100 and whose first line is at row 302. The last test
 * leaves out the screen set-up on purpose.
 */
#include "text/text_window.h"

#include <gtest/gtest.h>

#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(f.decoder().setUpScreen(640, 400, false)); }
  text::MessageWindow& window() { return f.decoder().messageWindow(); }
  DecoderFixture f;
};

TEST_F(TextWindowTest, DefaultsFillAPageAfterFourLines) {
  EXPECT_EQ(window().cursorX, 100);
  EXPECT_EQ(window().cursorY, 302);
  // A feed adds 18 rows. The page is full once the slot's bottom is less than the cursor row plus
  // 16: at 356 the sum is 372 and fits, at 374 it is 390 and does not.
  const int expected[] = {320, 338, 356, 374};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(window().pageFull) << i;
    window().lineFeed();
    EXPECT_EQ(window().cursorY, expected[i]);
  }
  EXPECT_TRUE(window().pageFull);  // 389 < 374 + 16
}

TEST_F(TextWindowTest, ExactRoomIsNotFull) {
  // After the feed the cursor is at 320, and 320 + 16 equals the bottom, which still counts as
  // room. The second feed overruns it, but with pageCheck off the flag stays clear.
  window().slot().bottom = 320 + 16;
  window().lineFeed();
  EXPECT_FALSE(window().pageFull);
  window().pageCheck = false;
  window().lineFeed();
  EXPECT_FALSE(window().pageFull);
}

TEST_F(TextWindowTest, PrintMovesTheCursorByTheConvertedText) {
  std::string printed;
  ASSERT_TRUE(window().printText("\xB1 a", false, &printed));  // あ　a
  EXPECT_EQ(printed, "\x82\xA0\x81\x40" "a");
  // The katakana and the blank were widened to 16 pixels each; the letter stays at 8.
  EXPECT_EQ(window().cursorX, 100 + 16 + 16 + 8);
  window().halfWidth = true;
  printed.clear();
  ASSERT_TRUE(window().printText("\x83\x41", false, &printed));
  EXPECT_EQ(printed, "\xB1");
}

TEST_F(TextWindowTest, DecorationsDrawTheirCopies) {
  struct Case {
    uint8_t decoration;
    uint64_t strings;
  };
  const Case cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 5}, {5, 1}, {6, 2}, {7, 2}, {8, 3}, {9, 1}, {10, 7}, {11, 1}};
  for (const Case& c : cases) {
    window().decoration = c.decoration;
    // The counter runs on from case to case, so the difference is what one print added.
    const uint64_t before = window().facet().stringsDrawn();
    ASSERT_TRUE(window().printText("\x88\x9F", false));
    EXPECT_EQ(window().facet().stringsDrawn() - before, c.strings) << int(c.decoration);
  }
}

TEST_F(TextWindowTest, UnderlineSpansTheAdvance) {
  window().decoration = text::kUnderline;
  window().decorationColour = 42;
  window().textColour = 7;
  ASSERT_TRUE(window().printText("\x88\x9F\x88\x9F", false));
  const auto& s = f.decoder().graphics()->screen();
  // The line lies one row below the 16-pixel cell, at 319. It includes its end point: two
  // characters from 100 reach 132, which makes 33 pixels.
  const int row = 302 + 16 + 1;
  for (int x = 100; x <= 132; ++x) EXPECT_EQ(*s.pixelAddress(x, row), 42) << x;
  EXPECT_NE(*s.pixelAddress(133, row), 42);
}

TEST_F(TextWindowTest, OpaqueClearFillsTheSlotAndSaveRestores) {
  auto& s = f.decoder().graphics()->screen();
  *s.pixelAddress(150, 350) = 9;
  // Must be set before the slot opens, because opening overwrites the pixels with the fill;
  // closing then has the old 9 to put back.
  window().slot().saveBackground = true;
  window().fillColour = 3;
  window().keepContents = 0;
  ASSERT_TRUE(window().openSlot(true));
  EXPECT_EQ(*s.pixelAddress(150, 350), 3);
  EXPECT_EQ(*s.pixelAddress(99, 350), 0);
  ASSERT_TRUE(window().closeSlot(true));
  EXPECT_EQ(*s.pixelAddress(150, 350), 9);
}

TEST_F(TextWindowTest, FrameColoursByDistance) {
  window().frameStyle = 1;
  window().fillColour = 1;
  window().frameColour = 2;
  ASSERT_TRUE(window().drawFrame(false));
  const auto& s = f.decoder().graphics()->screen();
  // Counted upwards from the slot's top edge at 300: the frame colour 2 appears at distances 3, 5
  // and 6, the fill colour 1 between and around them.
  const uint8_t expected[] = {1, 1, 2, 1, 2, 2, 1};  // distance 1 to 7
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(*s.pixelAddress(300, 300 - k), expected[k - 1]) << k;
}

TEST(TextWindowNoScreenTest, OperationsFailWithoutAScreen) {
  DecoderFixture f;
  EXPECT_FALSE(f.decoder().messageWindow().printText("\x82\xA0", true));
  EXPECT_FALSE(f.decoder().messageWindow().clearSlot(true));
}

}  // namespace
}  // namespace vantor::testing
