// The polls and the key wait, on a headless window whose keys, pointer
// and pads the tests set.
#include <gtest/gtest.h>

#include <vector>

#include "input/key_word.h"
#include "tests/input/input_fixture.h"

namespace vantor::testing {
namespace {

using host::EndReason;
using namespace vantor::input;

// Sets or scripts the devices of a headless window, then compares the key word that the polls and
// the key wait give with the expected bits. Every test builds its own InputFixture, so no key, pad
// or clock state passes from one to the next. Keys set directly stay down until the test changes
// them; an input script is used where a key must change while a call is blocking. Time is the
// fixture's virtual clock, so the elapsed bounds measure what the calls consume. The boolean
// result tells whether the run goes on, and the word comes back through the argument.
struct KeyboardCase {
  std::vector<uint16_t> down;
  uint16_t word;
};

class PollKeyboardTest : public ::testing::TestWithParam<KeyboardCase> {};

TEST_P(PollKeyboardTest, GivesTheBitsOfTheKeysDown) {
  InputFixture f;
  for (uint16_t vk : GetParam().down) f.devices().setKey(vk, true);
  // All bits start set, so the case with no key down passes only if the poll really writes 0.
  uint16_t word = 0xFFFF;
  ASSERT_TRUE(f.input().pollKeyboard(word));
  EXPECT_EQ(word, GetParam().word);
}

// An arrow and its number pad digit share one bit. Letters, 0x70 and the left mouse button add
// nothing to the keyboard word, and the last case shows that the bits of several keys are ORed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PollKeyboardTest,
    ::testing::Values(KeyboardCase{{}, 0}, KeyboardCase{{kVkUp}, kKeyUp}, KeyboardCase{{kVkNumpad8}, kKeyUp},
                      KeyboardCase{{kVkDown}, kKeyDown}, KeyboardCase{{kVkNumpad2}, kKeyDown},
                      KeyboardCase{{kVkLeft}, kKeyLeft}, KeyboardCase{{kVkNumpad4}, kKeyLeft},
                      KeyboardCase{{kVkRight}, kKeyRight}, KeyboardCase{{kVkNumpad6}, kKeyRight},
                      KeyboardCase{{kVkReturn}, kKeyConfirm}, KeyboardCase{{kVkSpace}, kKeyCancel},
                      KeyboardCase{{kVkEscape}, kKeyEscape}, KeyboardCase{{kVkTab}, kKeyTab},
                      KeyboardCase{{'A', 'Z', 0x70}, 0},
                      KeyboardCase{{platform::kVkLButton}, 0},
                      KeyboardCase{{kVkUp, kVkReturn, kVkTab}, kKeyUp | kKeyConfirm | kKeyTab}));

struct MouseCase {
  int x;
  int y;
  bool left;
  bool right;
  uint16_t word;
};

class PollMouseTest : public ::testing::TestWithParam<MouseCase> {};

TEST_P(PollMouseTest, ButtonsCountOnlyOverTheScreen) {
  InputFixture f;
  const MouseCase& c = GetParam();
  f.devices().setMouse(c.x, c.y);
  // The buttons are set as virtual keys, apart from the pointer position, so a button can be down
  // while the pointer is outside.
  f.devices().setKey(platform::kVkLButton, c.left);
  f.devices().setKey(platform::kVkRButton, c.right);
  uint16_t word = 0xFFFF;
  ASSERT_TRUE(f.input().pollMouse(word));
  EXPECT_EQ(word, c.word);
}

// The image is 640 by 400, so (639, 399) is the last point that counts and x = 640 or y = 400 is
// already outside. A button pressed outside gives 0, not a failed poll.
INSTANTIATE_TEST_SUITE_P(Cases, PollMouseTest,
                         ::testing::Values(MouseCase{10, 10, false, false, 0},
                                           MouseCase{10, 10, true, false, kKeyConfirm},
                                           MouseCase{10, 10, false, true, kKeyCancel},
                                           MouseCase{0, 0, true, true, kKeyConfirm | kKeyCancel},
                                           MouseCase{639, 399, true, false, kKeyConfirm},
                                           MouseCase{-1, 10, true, false, 0},  // left of the image
                                           MouseCase{640, 10, true, false, 0},
                                           MouseCase{10, -5, true, false, 0},
                                           MouseCase{10, 400, false, true, 0}));

TEST(PollJoypadTest, ReadsPadOneElsePadTwoWhenTheSwitchIsOn) {
  InputFixture f;
  platform::JoypadState pad;
  pad.x = 32767;  // resting a little to the left
  // Index 1 is the second pad; index 0 stays absent until later in the test.
  f.devices().setJoypad(1, pad);
  uint16_t word = 0xFFFF;
  ASSERT_TRUE(f.input().pollJoypad(word));
  EXPECT_EQ(word, 0) << "the joypad switch is off";
  EXPECT_FALSE(f.input().joypad().enabled());

  // The switch belongs to the host window; the input state's joypad reports the new setting after
  // the next poll.
  f.host().setJoypadEnabled(true);
  ASSERT_TRUE(f.input().pollJoypad(word));
  EXPECT_EQ(word, kKeyLeft) << "pad 1 is missing: pad 2 answers";
  EXPECT_TRUE(f.input().joypad().enabled());

  platform::JoypadState centred;
  centred.setButton(2, true);
  // Pad 2 still leans left here, so a word of exactly kKeyCancel shows that the two pads are not
  // merged: the first one present answers alone.
  f.devices().setJoypad(0, centred);
  ASSERT_TRUE(f.input().pollJoypad(word));
  EXPECT_EQ(word, kKeyCancel) << "pad 1 answers first";

  // With both pads taken away the poll still succeeds and gives 0; a missing pad is not an error.
  f.devices().setJoypad(0, {}, false);
  f.devices().setJoypad(1, {}, false);
  ASSERT_TRUE(f.input().pollJoypad(word));
  EXPECT_EQ(word, 0) << "no pad reads as centred";
}

TEST(KeyDownTest, PadStandsInForItsKeysOnlyWhenTheSwitchIsOn) {
  InputFixture f;
  platform::JoypadState pad;
  pad.setButton(1, true);
  // The stick pushed fully up, which stands in for the Up arrow and for number pad 8 alike; button
  // 1 stands in for Enter.
  pad.y = 0;
  f.devices().setJoypad(0, pad);
  EXPECT_FALSE(f.input().keyDown(kVkReturn));
  f.host().setJoypadEnabled(true);
  EXPECT_TRUE(f.input().keyDown(kVkReturn));
  EXPECT_TRUE(f.input().keyDown(kVkUp));
  EXPECT_TRUE(f.input().keyDown(kVkNumpad8));
  EXPECT_FALSE(f.input().keyDown(kVkDown));
  EXPECT_FALSE(f.input().keyDown('A'));
  // The pad shows Up, not Down, so this answer can only come from the keyboard.
  f.devices().setKey(kVkDown, true);
  EXPECT_TRUE(f.input().keyDown(kVkDown)) << "the keyboard answers when no pad shows the key";
  uint16_t word = 0;
  ASSERT_TRUE(f.input().pollKeyboard(word));
  EXPECT_EQ(word, kKeyUp | kKeyDown | kKeyConfirm);
}

TEST(InactiveWindowTest, EveryPollReportsNothing) {
  InputFixture f;
  f.devices().setKey(kVkReturn, true);
  f.devices().setKey(platform::kVkLButton, true);
  f.devices().setMouse(100, 100);
  platform::JoypadState pad;
  pad.setButton(1, true);
  f.devices().setJoypad(0, pad);
  f.host().setJoypadEnabled(true);
  // Everything is pressed before the window loses activation, so the zeros below come from the
  // inactive window and not from idle devices. The polls still return true, because inactivity
  // does not end the run.
  f.setActive(false);
  ASSERT_FALSE(f.host().active());
  uint16_t word = 0xFFFF;
  ASSERT_TRUE(f.input().pollKeyboard(word));
  EXPECT_EQ(word, 0);
  ASSERT_TRUE(f.input().pollMouse(word));
  EXPECT_EQ(word, 0);
  ASSERT_TRUE(f.input().pollJoypad(word));
  EXPECT_EQ(word, 0);
  ASSERT_TRUE(f.input().pollAll(word));
  EXPECT_EQ(word, 0);
  EXPECT_FALSE(f.input().keyDown('A'));
}

TEST(PollAllTest, OrsTheThreeDevicesAndTakesOneMillisecondEach) {
  InputFixture f;
  f.devices().setKey(kVkTab, true);
  f.devices().setMouse(5, 5);
  f.devices().setKey(platform::kVkRButton, true);
  platform::JoypadState pad;
  pad.x = 65535;
  f.devices().setJoypad(0, pad);
  f.host().setJoypadEnabled(true);
  const uint32_t before = f.now();
  uint16_t word = 0;
  ASSERT_TRUE(f.input().pollAll(word));
  EXPECT_EQ(word, kKeyTab | kKeyCancel | kKeyRight);
  // The virtual clock allows an exact figure: 1 ms for each of the three polls.
  EXPECT_EQ(f.now() - before, 3u);
}

TEST(PollTest, FailsOnceTheRunIsEnding) {
  InputFixture f("quit\n");
  uint16_t word = 0;
  // Counts the polls that succeed. The cap of 100 makes a quit that is never noticed fail the test
  // instead of looping forever.
  int polls = 0;
  while (f.input().pollKeyboard(word) && polls < 100) ++polls;
  EXPECT_LT(polls, 100);
  EXPECT_TRUE(f.host().quitRequested());
  EXPECT_EQ(f.run().reason(), EndReason::Quit);
  // The end of the run is lasting and not tied to one device: the mouse poll fails too, though the
  // keyboard poll met the quit.
  EXPECT_FALSE(f.input().pollMouse(word)) << "and every later poll";
}

TEST(WaitKeyTest, EnterHeldEndsTheWaitOnlyWhenReleased) {
  InputFixture f("key Enter 200\n");
  const uint32_t start = f.now();
  uint16_t key = 0;
  // Confirm is in the release mask by default, so the wait notes Enter when it goes down but
  // returns only after it comes up. The lower bound of 200 ms rules out a return on the press, the
  // upper one a long delay after the release.
  ASSERT_TRUE(f.input().waitKey(key, false));
  EXPECT_EQ(key, kKeyConfirm);
  EXPECT_GE(f.now() - start, 200u);
  EXPECT_LT(f.now() - start, 220u);
  EXPECT_FALSE(f.devices().keyDown(kVkReturn));
  EXPECT_EQ(f.input().lastKey(), kKeyConfirm);
}

TEST(WaitKeyTest, GivesTheKeysOfTheFirstPress) {
  InputFixture f("down Enter\nwait 20\ndown Up\nwait 20\nup Enter\nwait 20\nup Up\n");
  uint16_t key = 0;
  // Enter is held from 0 to 40 ms, which keeps the wait open while Up goes down at 20 ms. The word
  // was fixed at the first press, so Up is not added to it.
  ASSERT_TRUE(f.input().waitKey(key, false));
  EXPECT_EQ(key, kKeyConfirm) << "Up came after the first press";
}

TEST(WaitKeyTest, RepeatGuardHoldsAHeldKeyFor600Milliseconds) {
  InputFixture f;
  f.devices().setKey(kVkRight, true);
  uint16_t key = 0;
  uint32_t start = f.now();
  // The second argument asks for the repeat guard. No key came before this one, so there is
  // nothing to guard against yet.
  ASSERT_TRUE(f.input().waitKey(key, true));
  EXPECT_EQ(key, kKeyRight);
  EXPECT_LT(f.now() - start, 10u) << "a new key ends the first wait at once";

  start = f.now();
  // Right was never let go, so the guard holds this wait for the full 600 ms before it takes the
  // key as a repeat.
  ASSERT_TRUE(f.input().waitKey(key, true));
  EXPECT_EQ(key, kKeyRight);
  EXPECT_GE(f.now() - start, 600u);
  EXPECT_LT(f.now() - start, 610u);
  EXPECT_TRUE(f.input().repeatAccepted());

  start = f.now();
  // Once the repeat is accepted the guard no longer delays the held key, so 600 ms is paid once
  // and not per wait.
  ASSERT_TRUE(f.input().waitKey(key, true));
  EXPECT_EQ(key, kKeyRight);
  EXPECT_LT(f.now() - start, 10u) << "accepted as a repeat: every following wait passes at once";
}

// A player who reads for a while before the first tap: the idle guard of
// the first wait is no repeat, so the tap (80 ms) ends one wait, not every
// wait while it is held.
TEST(WaitKeyTest, AnIdleGuardIsNoRepeat) {
  for (const char* key : {"Space", "Right", "RButton"}) {
    // The opening 1500 ms outlasts the 600 ms guard, so the guard has run out before the tap. The
    // long wait at the end keeps the script from being used up.
    InputFixture f(std::string("wait 1500\npress ") + key + " 80\nwait 1000\npress " + key + " 80\nwait 10000000\n");
    // RButton counts only with the pointer over the image; the two keyboard keys do not need this.
    f.devices().setMouse(100, 100);
    uint16_t word = 0;
    ASSERT_TRUE(f.input().waitKey(word, true)) << key;
    EXPECT_FALSE(f.input().repeatAccepted()) << key;
    const uint32_t firstTap = f.now();
    ASSERT_TRUE(f.input().waitKey(word, true)) << key;
    // The second tap comes at least 1000 ms after the first one, so 900 leaves some slack, while a
    // wait ended by the same 80 ms tap would return far sooner.
    EXPECT_GE(f.now() - firstTap, 900u) << key << ": the same tap ended the next wait too";
    EXPECT_FALSE(f.input().repeatAccepted()) << key;
  }
}

TEST(WaitKeyTest, WithoutTheGuardAHeldKeyPassesAtOnce) {
  InputFixture f;
  // Left is not in the default release mask, so neither wait needs it to come up.
  f.devices().setKey(kVkLeft, true);
  uint16_t key = 0;
  ASSERT_TRUE(f.input().waitKey(key, false));
  const uint32_t start = f.now();
  ASSERT_TRUE(f.input().waitKey(key, false));
  EXPECT_EQ(key, kKeyLeft);
  EXPECT_LT(f.now() - start, 10u);
}

TEST(WaitKeyTest, ADifferentKeyEndsTheGuardEarly) {
  InputFixture f("down Right\nwait 5\nup Right\nwait 100\ndown Up\nwait 20\nup Up\n");
  uint16_t key = 0;
  ASSERT_TRUE(f.input().waitKey(key, true));
  EXPECT_EQ(key, kKeyRight);
  const uint32_t start = f.now();
  // Up goes down about 100 ms into this wait, well inside the 600 ms guard. The limit of 200 ms
  // shows that a different key breaks the guard off, and such a key is not counted as a repeat.
  ASSERT_TRUE(f.input().waitKey(key, true));
  EXPECT_EQ(key, kKeyUp);
  EXPECT_LT(f.now() - start, 200u);
  EXPECT_FALSE(f.input().repeatAccepted());
}

TEST(WaitKeyTest, TheReleaseMaskDecidesWhichKeysMustBeLetGo) {
  {
    InputFixture f("press Right 100\n");
    // Right normally ends a wait while still held. With its bit in the mask the wait below lasts
    // until the release at 100 ms.
    f.input().setReleaseBit(3, true);  // 0x08
    EXPECT_EQ(f.input().releaseMask(), kKeyConfirm | kKeyRight);
    const uint32_t start = f.now();
    uint16_t key = 0;
    ASSERT_TRUE(f.input().waitKey(key, false));
    EXPECT_EQ(key, kKeyRight);
    EXPECT_GE(f.now() - start, 100u);
  }
  {
    InputFixture f;
    f.input().setReleaseBit(36, false);  // bit 36 mod 32 = 4: the confirm bit
    EXPECT_EQ(f.input().releaseMask(), 0);
    f.input().setReleaseBit(20, true);  // beyond the 16 bits: nothing
    EXPECT_EQ(f.input().releaseMask(), 0);
    // Nothing in this block lets Enter go, so the wait can return quickly only if the empty mask
    // asks for no release.
    f.devices().setKey(kVkReturn, true);
    uint16_t key = 0;
    ASSERT_TRUE(f.input().waitKey(key, false));
    EXPECT_EQ(key, kKeyConfirm) << "Enter still held, the wait is over";
  }
}

TEST(WaitKeyTest, TextAdvanceReturnsAtOnceWithoutAPlayerWait) {
  InputFixture f("key Enter\n");
  f.host().textAdvanceOn();
  // A marker value: the call succeeds without writing the key, so a caller must not take the word
  // for a key press while text advance is on.
  uint16_t key = 0x1234;
  const uint32_t start = f.now();
  ASSERT_TRUE(f.input().waitKey(key, true));
  EXPECT_EQ(key, 0x1234) << "not written";
  EXPECT_LE(f.now() - start, 1u);
  EXPECT_EQ(f.backendScriptPosition(), 0u) << "the script's key waits for a real player wait";
}

TEST(WaitKeyTest, AnExhaustedScriptEndsTheRunAtTheWait) {
  InputFixture f("key Space\n");
  uint16_t key = 0;
  ASSERT_TRUE(f.input().waitKey(key, true));
  EXPECT_EQ(key, kKeyCancel);
  // The script has nothing left to press, so the wait fails and ends the run instead of blocking
  // for good.
  EXPECT_FALSE(f.input().waitKey(key, true));
  EXPECT_EQ(f.run().reason(), EndReason::ScriptExhausted);
}

TEST(WaitKeyTest, ALimitEndsTheWait) {
  InputFixture f;
  // This rebuilds the run control, the window and the input state, so references taken from the
  // fixture before it are no longer valid. The default script presses no key, which leaves the
  // limit as the only end.
  f.useTimeLimit(50);
  uint16_t key = 0;
  EXPECT_FALSE(f.input().waitKey(key, false));
  EXPECT_EQ(f.run().reason(), EndReason::MaxTime);
}

TEST(ReadKeysTest, GivesOneValuePerKey) {
  InputFixture f;
  f.devices().setKey('A', true);
  f.devices().setKey('C', true);
  std::vector<uint16_t> states;
  // Takes the first code and a count: 'A', 'B' and 'C' give 1, 0, 1. The vector is replaced on
  // each call, not appended to.
  ASSERT_TRUE(f.input().readKeys('A', 3, states));
  EXPECT_EQ(states, (std::vector<uint16_t>{1, 0, 1}));
  // Four codes from 0xFFFE run past 0xFFFF. The result still has one entry for each code asked
  // for.
  ASSERT_TRUE(f.input().readKeys(0xFFFE, 4, states));
  EXPECT_EQ(states, (std::vector<uint16_t>{0, 0, 0, 0})) << "codes past the last one read as up";
  ASSERT_TRUE(f.input().readKeys('A', 0, states));
  EXPECT_TRUE(states.empty());
}

TEST(IdleUntilQuitTest, PumpsUntilThePlayerQuits) {
  InputFixture f("wait 30\nquit\n");
  const uint32_t start = f.now();
  // Blocks until the quit and returns nothing, so the outcome is read from the window and the run
  // control.
  f.input().idleUntilQuit();
  EXPECT_TRUE(f.host().quitRequested());
  EXPECT_GE(f.now() - start, 30u);
  EXPECT_EQ(f.run().reason(), EndReason::Quit);
}

TEST(CursorTest, ShapesFollowTheTableAndGlideEndsOnTheTarget) {
  InputFixture f;
  // The call returns the shape that was set before it: 0 at the start, then 2. The rejected 14
  // also returns 2 and leaves the cross in place.
  EXPECT_EQ(f.host().setCursorShape(2), 0);
  EXPECT_EQ(f.devices().cursor(), platform::CursorShape::Cross);
  EXPECT_EQ(f.host().setCursorShape(14), 2) << "above 13 changes nothing";
  EXPECT_EQ(f.host().cursorShape(), 2);
  EXPECT_EQ(f.host().setCursorShape(13), 2);
  EXPECT_EQ(f.devices().cursor(), platform::CursorShape::Wait);

  f.devices().setMouse(0, 0);
  const uint32_t start = f.now();
  // The glide blocks while the clock runs and ends exactly on the target.
  f.host().glideCursorTo(300, 200);
  EXPECT_GE(f.now() - start, 100u);
  EXPECT_EQ(f.devices().mouse(), (platform::PointerPoint{300, 200}));
}

}  // namespace
}  // namespace vantor::testing
