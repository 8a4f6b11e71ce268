// 'R', 'T', 'A', 'H', 'B' through the engine.
#include <gtest/gtest.h>

#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

// Ends an expression. A small constant as an operand is thus two bytes: c(10), kEnd is 0x4A 0x7F.
constexpr uint8_t kEnd = 0x7F;
// A small constant (0 to 51) as an expression.
constexpr uint8_t c(int n) { return static_cast<uint8_t>(0x40 + n); }
// Variable v1 to v63 as a reference.
constexpr uint8_t v(int n) { return static_cast<uint8_t>(0x80 + n); }

// Runs scripts on an engine with a 640 x 400 screen. The constructor passes its key script to
// DecoderFixture, so a derived fixture can supply input for commands that wait.
class CommandsTextTest : public ::testing::Test {
 protected:
  explicit CommandsTextTest(const std::string& script = "") : f(script) {}
  void SetUp() override { ASSERT_TRUE(f.decoder().setUpScreen(640, 400, false)); }
  text::MessageWindow& message() { return f.decoder().messageWindow(); }
  text::TextWindow& selection() { return f.decoder().selectionWindow(); }
  DecoderFixture f;
};

TEST_F(CommandsTextTest, SlotsAndCurrentSlots) {
  // B1 and B3 take slot, left, top, width, height and a save flag, for the selection and the
  // message window respectively. The 9 in B21 to B34 does not choose a slot: they report slots 3
  // and 4, which B2 and B4 made current.
  f.load(page({'B', 1, c(3), kEnd, c(10), kEnd, c(20), kEnd, c(30), kEnd, c(40), kEnd, c(1), kEnd,
               'B', 3, c(4), kEnd, c(5), kEnd, c(6), kEnd, c(7), kEnd, c(8), kEnd, c(0), kEnd,
               'B', 2, c(3), kEnd, c(1), kEnd, c(0), kEnd, c(0), kEnd, c(0), kEnd, c(0), kEnd,
               'B', 4, c(4), kEnd, c(0), kEnd, c(0), kEnd, c(0), kEnd, c(1), kEnd, c(0), kEnd,
               'B', 11, v(1), kEnd, v(2), kEnd,
               'B', 21, c(9), kEnd, v(3), kEnd, v(4), kEnd,
               'B', 22, c(9), kEnd, v(5), kEnd, v(6), kEnd,
               'B', 33, c(9), kEnd, v(7), 0x00, v(8), 0x00,
               'B', 34, c(9), kEnd, v(9), kEnd, v(10), kEnd,
               'O'}));
  EXPECT_EQ(f.run(), 9);
  const text::TextSlot& s = selection().slots[3];
  EXPECT_EQ(s.left, 10);
  // Edges are inclusive: left 10 and width 30 give 10 + 30 - 1 = 39; top 20 and height 40 give 59.
  EXPECT_EQ(s.right, 39);
  EXPECT_EQ(s.bottom, 59);
  EXPECT_TRUE(s.saveBackground);
  EXPECT_EQ(selection().frameStyle, 1);
  EXPECT_EQ(selection().keepContents, 0);
  EXPECT_FALSE(message().slots[4].saveBackground);
  EXPECT_EQ(f.var(1), 3);
  EXPECT_EQ(f.var(2), 4);
  EXPECT_EQ(f.var(3), 10);
  EXPECT_EQ(f.var(4), 20);
  EXPECT_EQ(f.var(5), 30);
  EXPECT_EQ(f.var(6), 40);
  EXPECT_EQ(f.var(7), 5);  // B33 steps over whatever follows the variable
  EXPECT_EQ(f.var(8), 6);
  EXPECT_EQ(f.var(9), 7);
  EXPECT_EQ(f.var(10), 8);
  EXPECT_EQ(message().cursorX, 5);  // opened: cursor reset to the slot
  EXPECT_EQ(message().cursorY, 8);
}

TEST_F(CommandsTextTest, FailuresOfTheTable) {
  struct Case {
    std::vector<uint8_t> body;
    const char* what;
  };
  const Case cases[] = {
      {{'B', 4, c(2), kEnd, c(0), kEnd, c(0), kEnd, c(0), kEnd, c(1), kEnd, c(2), kEnd}, "B4 with m = 2"},
      {{'B', 21, c(0), kEnd, v(1), 0x00, v(2), kEnd}, "B21 without the end byte"},
      {{'B', 5}, "an unknown sub-command"},
      {{'B', 12}, "an unknown sub-command"},
  };
  // The cases share one engine, so what a failing command has already changed stays for the check
  // after the loop.
  for (const Case& k : cases) {
    std::vector<uint8_t> bytes(8, 0);
    // Bytes 4 to 7 hold the start offset, low byte first; 8 is the first byte after the header.
    bytes[4] = 8;
    bytes.insert(bytes.end(), k.body.begin(), k.body.end());
    bytes.push_back('O');
    f.load(bytes);
    EXPECT_FALSE(f.step()) << k.what;
  }
  EXPECT_EQ(message().currentSlot, 2);  // B4 with m = 2 changed it, then failed
}

// Expressions are postfix: two 16s, then 0x77 multiplies them. The result is one above the last
// valid slot, 255.
TEST_F(CommandsTextTest, SlotNumbersFromTwoHundredFiftySixFail) {
  // 256 = 16 * 16.
  f.load(page({'B', 3, c(16), c(16), 0x77, kEnd, c(0), kEnd, c(0), kEnd, c(1), kEnd, c(1), kEnd, c(0), kEnd, 'O'}));
  EXPECT_FALSE(f.step());
}

TEST_F(CommandsTextTest, CursorNumbersAndLineFeeds) {
  // T 30, 40; "あ" H 5, 42; B10 → v1, v2; R.
  f.load(page({'T', c(30), kEnd, c(40), kEnd, 0x82, 0xA0, 'H', 5, c(42), kEnd, 'B', 10, v(1), kEnd, v(2), kEnd, 'R',
               'O'}));
  // Text is no step of its own: it is handled in the step of the command after it, here H, whose
  // number joins the same run.
  EXPECT_EQ(f.run(), 4);
  const auto& runs = f.decoder().messages().printedRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], "\x82\xA0\x81\x40\x81\x40\x81\x40\x82\x53\x82\x51");
  // Six cells of 16 pixels: one character, three blanks and two digits, so 30 + 96 = 126.
  EXPECT_EQ(f.var(1), 30 + 6 * 16);
  EXPECT_EQ(f.var(2), 40);
  // R returns to the slot's left edge, not to the 30 set by T, and goes down 18 rows from 40.
  EXPECT_EQ(message().cursorX, 100);
  EXPECT_EQ(message().cursorY, 58);
}

class PageFullTest : public CommandsTextTest {
 protected:
  PageFullTest() : CommandsTextTest("key Enter\n") {}
};

TEST_F(PageFullTest, TheFifthLineWaitsForAKeyAndBlanksDoNot) {
  // Four feeds of 18 rows take the cursor from 302 to 374, where a 16-pixel line no longer fits.
  // The blanks print as a run without using up the one scripted key.
  f.load(page({'R', 'R', 'R', 'R', 0x81, 0x40, 0x20, '!', v(1), c(1), kEnd, 0x82, 0xA0, 'O'}));
  EXPECT_EQ(f.run(5), 5);  // four 'R', the '!' after the blanks
  EXPECT_TRUE(message().pageFull);
  EXPECT_FALSE(f.step());  // "あ" waits, is printed on a fresh page, then 'O'
  EXPECT_FALSE(message().pageFull);
  EXPECT_EQ(message().cursorY, 302);
  EXPECT_EQ(f.decoder().messages().printedRuns().size(), 2u);
}

TEST_F(PageFullTest, KeyWaitShowsTheMarkerAndClearsThePage) {
  message().fillColour = 4;
  f.load(page({0x82, 0xA0, 'A', 'O'}));
  EXPECT_EQ(f.run(), 1);
  EXPECT_FALSE(f.decoder().textFacet().marker().shown());
  EXPECT_EQ(message().cursorX, 100);
  // The fill colour here means the marker went before the page was cleared; hiding it afterwards
  // would put its saved pixels back over the fill.
  EXPECT_EQ(*f.decoder().graphics()->screen().pixelAddress(483, 383), 4);  // the marker's place, cleared
}

}  // namespace
}  // namespace vantor::testing
