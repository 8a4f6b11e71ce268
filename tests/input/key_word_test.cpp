// The key word of a joypad, and which keys a pad stands in for.
#include <gtest/gtest.h>

#include "input/key_word.h"

namespace vantor::input {
namespace {

// Builds pad states by hand and checks both translations without a window: keyWordOfJoypad folds
// the stick and buttons into one word, and joypadShowsKey answers for a single virtual key. Each
// axis is centred at 32768, and one unit to either side already counts as a direction.
struct PadCase {
  uint16_t x;
  uint16_t y;
  uint32_t buttons;  // bit n - 1 for button n
  uint16_t word;
};

class JoypadWordTest : public ::testing::TestWithParam<PadCase> {};

TEST_P(JoypadWordTest, FoldsStickAndButtons) {
  const PadCase& c = GetParam();
  platform::JoypadState pad;
  pad.x = c.x;
  pad.y = c.y;
  pad.buttons = c.buttons;
  EXPECT_EQ(keyWordOfJoypad(pad), c.word);
}

// In the last case the stick is right and down, and 0x10F holds buttons 1 to 4 and 9. Buttons 3
// and 9 both mean Escape, so 0xFA has six bits: down, right, confirm, cancel, escape and tab.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoypadWordTest,
    ::testing::Values(PadCase{32768, 32768, 0, 0},                 // centred
                      PadCase{32767, 32768, 0, kKeyLeft},          // no dead zone
                      PadCase{32769, 32768, 0, kKeyRight},
                      PadCase{32768, 0, 0, kKeyUp},
                      PadCase{32768, 65535, 0, kKeyDown},
                      PadCase{0, 0, 0, kKeyUp | kKeyLeft},
                      PadCase{32768, 32768, 1U << 0, kKeyConfirm},  // button 1
                      PadCase{32768, 32768, 1U << 1, kKeyCancel},   // button 2
                      PadCase{32768, 32768, 1U << 2, kKeyEscape},   // button 3
                      PadCase{32768, 32768, 1U << 8, kKeyEscape},   // button 9
                      PadCase{32768, 32768, 1U << 3, kKeyTab},      // button 4
                      PadCase{32768, 32768, 0xF0U, 0},              // buttons 5 to 8 mean nothing
                      PadCase{65535, 65535, 0x10FU, 0xFA}));

TEST(JoypadKeyTest, PadKeysFollowTheStickAndButtons) {
  platform::JoypadState pad;
  pad.x = 0;
  pad.y = 65535;
  pad.setButton(1, true);
  // Button 9 is down without button 3, so Escape must be recognised from it alone.
  pad.setButton(9, true);
  EXPECT_TRUE(joypadShowsKey(pad, kVkLeft));
  EXPECT_TRUE(joypadShowsKey(pad, kVkNumpad4));
  EXPECT_FALSE(joypadShowsKey(pad, kVkRight));
  EXPECT_TRUE(joypadShowsKey(pad, kVkDown));
  EXPECT_TRUE(joypadShowsKey(pad, kVkNumpad2));
  EXPECT_FALSE(joypadShowsKey(pad, kVkUp));
  EXPECT_TRUE(joypadShowsKey(pad, kVkReturn));
  EXPECT_FALSE(joypadShowsKey(pad, kVkSpace));
  EXPECT_TRUE(joypadShowsKey(pad, kVkEscape));
  EXPECT_FALSE(joypadShowsKey(pad, kVkTab));
  EXPECT_FALSE(joypadShowsKey(pad, 'A')) << "a pad has no letter keys";
}

}  // namespace
}  // namespace vantor::input
