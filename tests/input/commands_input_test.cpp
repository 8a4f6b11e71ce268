// The 'I' commands and the 'A' key wait, on assembled pages.
#include <gtest/gtest.h>

#include "input/key_word.h"
#include "platform/headless/input.h"
#include "testkit/scenario_assembler.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

using host::EndReason;

// A decoder whose window exists (and so is active), running `body` as page 1.
struct InputCommands {
  // Builds the whole stage before a test runs anything: the page is assembled with a closing 'O'
  // and loaded, then the window is opened. Devices and variables can be set afterwards, before the
  // run.
  explicit InputCommands(const std::string& body, const std::string& script = "") : f(script) {
    pages = testkit::assembleOrThrow("page 1\n" + body + "\n    O\n");
    f.load(pages.at(1));
    f.decoder().setUpScreen(640, 400, false);  // the window and the screen 'A' draws on
    f.decoder().hostWindow().pumpOneMessage();
  }
  platform::HeadlessInput& devices() { return dynamic_cast<platform::HeadlessInput&>(f.platform().input); }
  // Runs up to the 'O' at the end; false when another command ended the run.
  bool runToEnd() {
    f.run();
    // A command that fails early gives the same reason as the closing 'O', so the reader's
    // position has to tell them apart.
    return f.runControl().reason() == EndReason::CommandFailed && f.reader().position() == f.reader().end() + 1;
  }

  // Declared before the fixture, so the pages outlive it.
  testkit::ScenarioPages pages;
  DecoderFixture f;
};

// The assignment after IA shows that the expression was read to its exact end; otherwise the next
// command would not decode.
TEST(CommandITest, IAReadsItsExpression) {
  InputCommands c("    IA v1 + 2\n    ! v2, 7");
  EXPECT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(2), 7);
}

// Each IC stores the shape that was set before it: 0, then 5, then 9. The refused 14 leaves shape
// 9 in force.
TEST(CommandITest, ICSwapsTheCursorShape) {
  InputCommands c("    IC 5, v1\n    IC 9, v2\n    IC 14, v3");
  EXPECT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(1), 0);
  EXPECT_EQ(c.f.var(2), 5);
  EXPECT_EQ(c.f.var(3), 9) << "a shape above 13 gives the current one";
  EXPECT_EQ(c.f.decoder().hostWindow().cursorShape(), 9);
  EXPECT_EQ(c.devices().cursor(), platform::CursorShape::SizeNs);
}

// Key codes count up from 0x41, so three keys from 'A' on fill v10 to v12 with 1, 0, 1. The 9 in
// v10 beforehand shows that the state is really written.
TEST(CommandITest, IGStoresKeyStatesIntoConsecutiveVariables) {
  InputCommands c("    ! v10, 9\n    ! v14, 9\n    IG v10, 0x41, 3, 0\n    IG v20, 0x41, 0, 0");
  c.devices().setKey('A', true);
  c.devices().setKey('C', true);
  c.f.setVar(20, 5);
  EXPECT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(10), 1);
  EXPECT_EQ(c.f.var(11), 0);
  EXPECT_EQ(c.f.var(12), 1);
  EXPECT_EQ(c.f.var(13), 0) << "nothing past count";
  EXPECT_EQ(c.f.var(14), 9);
  EXPECT_EQ(c.f.var(20), 5) << "count 0 stores nothing";
}

TEST(CommandITest, IGIsCutAtTheEndOfTheVariablePage) {
  // Array page 1 of 4 values, bound to v5: v5[2] is its third value.
  InputCommands c("    IG v5[2], 0x41, 10, 0");
  auto& bank = c.f.reader().variables();
  bank.page(1).inUse = true;
  bank.page(1).values.assign(4, 7);
  bank.binding(5) = {6, 1, 0};
  c.devices().setKey('A', true);
  c.devices().setKey('B', true);
  EXPECT_TRUE(c.runToEnd());
  // Ten keys are asked for, but from index 2 only two of the four values remain. They take the
  // states of 'A' and 'B', and the values before them keep their 7.
  EXPECT_EQ(bank.page(1).values, (std::vector<uint16_t>{7, 7, 1, 1}));
  EXPECT_EQ(bank.page(2).count(), 0u) << "nothing spills into another page";
}

// A kind of IK and the key word it must give while the same keys and buttons are held.
struct PollCase {
  int kind;
  uint16_t word;
};

class CommandIKPollTest : public ::testing::TestWithParam<PollCase> {};

TEST_P(CommandIKPollTest, StoresTheKeyWordInTheResultVariable) {
  InputCommands c("    IK " + std::to_string(GetParam().kind));
  c.devices().setKey(input::kVkUp, true);
  c.devices().setMouse(20, 30);
  c.devices().setKey(platform::kVkRButton, true);
  platform::JoypadState pad;
  pad.setButton(4, true);
  c.devices().setJoypad(0, pad);
  c.f.decoder().hostWindow().setJoypadEnabled(true);
  // v0 receives the result. It starts at a value that no case expects, so an IK that stores
  // nothing is noticed.
  c.f.setVar(0, 0xFFFF);
  EXPECT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(0), GetParam().word);
}

// With the joypad's Tab button, keyDown answers Tab through the pad too.
INSTANTIATE_TEST_SUITE_P(Kinds, CommandIKPollTest,
                         ::testing::Values(PollCase{2, input::kKeyCancel}, PollCase{3, input::kKeyUp | input::kKeyTab},
                                           PollCase{4, input::kKeyTab}, PollCase{5, input::kKeyTab},
                                           PollCase{6, input::kKeyUp | input::kKeyCancel | input::kKeyTab}));

// v0 is copied after each wait because the next IK overwrites it.
TEST(CommandIKTest, WaitsForAKey) {
  // Escape is not in the release mask: the first wait ends while it is held,
  // and the guard keeps the second one from taking it again.
  InputCommands c("    IK 1\n    ! v1, v0\n    IK 0\n    ! v2, v0", "key Escape\nkey Enter\n");
  EXPECT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(1), input::kKeyEscape);
  EXPECT_EQ(c.f.var(2), input::kKeyConfirm);
}

// The assignment behind the failing command must not run, so v1 stays 0.
TEST(CommandIKTest, UnknownKindFailsTheCommand) {
  InputCommands c("    IK 7\n    ! v1, 1");
  EXPECT_FALSE(c.runToEnd());
  EXPECT_EQ(c.f.var(1), 0);
}

// No key ever comes from the script. With text advance on, IK 0 has to return by itself and
// replace the 5 in v0 with 0. IX reads the switch back before and after it is turned off.
TEST(CommandIKTest, TextAdvanceGivesNoKey) {
  InputCommands c("    IY 1\n    IK 0\n    IX v1\n    IY 0\n    IX v2", "");
  c.f.setVar(0, 5);
  EXPECT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(0), 0);
  EXPECT_EQ(c.f.var(1), 1);
  EXPECT_EQ(c.f.var(2), 0);
}

// The quit arrives while IK is waiting. The command gives up, the rest of the page is not run, and
// the reason stays Quit.
TEST(CommandIKTest, QuitDuringTheWaitFailsTheCommand) {
  InputCommands c("    IK 1\n    ! v1, 1", "wait 100\nquit\n");
  EXPECT_FALSE(c.runToEnd());
  EXPECT_EQ(c.f.var(1), 0);
  EXPECT_EQ(c.f.runControl().reason(), EndReason::Quit);
}

// The position goes into the two named variables and the button into v0, where the left button
// reads as the confirm key.
TEST(CommandIMTest, GivesThePointerOverTheScreen) {
  InputCommands c("    ! v1, 9\n    ! v2, 9\n    IM v1, v2\n    ! v3, v0");
  c.devices().setMouse(123, 45);
  c.devices().setKey(platform::kVkLButton, true);
  EXPECT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(1), 123);
  EXPECT_EQ(c.f.var(2), 45);
  EXPECT_EQ(c.f.var(3), input::kKeyConfirm);
}

// With x at -3 the held button is ignored as well: v0 becomes 0, and both variables keep their 9.
TEST(CommandIMTest, OutsideTheScreenGivesZeroAndKeepsTheVariables) {
  InputCommands c("    ! v1, 9\n    ! v2, 9\n    IM v1, v2\n    ! v3, v0");
  c.devices().setMouse(-3, 45);
  c.devices().setKey(platform::kVkLButton, true);
  EXPECT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(1), 9);
  EXPECT_EQ(c.f.var(2), 9);
  EXPECT_EQ(c.f.var(3), 0);
}

TEST(CommandIYTest, SwitchesTextAdvanceAndTheMenuRule) {
  struct Case {
    int mode;
    bool advance;
    bool menuStops;
  };
  // Each mode runs on a fresh window, where text advance is off and the menu rule on. 0 and 1 set
  // the first, 2 and 3 the second, and the larger modes end like 1.
  for (Case k : {Case{0, false, true}, Case{1, true, true}, Case{2, false, true}, Case{3, false, false},
                 Case{4, true, true}, Case{16383, true, true}}) {
    InputCommands c("    IY " + std::to_string(k.mode));
    EXPECT_TRUE(c.runToEnd());
    EXPECT_EQ(c.f.decoder().hostWindow().textAdvance(), k.advance) << k.mode;
    EXPECT_EQ(c.f.decoder().hostWindow().menuStopsTextAdvance(), k.menuStops) << k.mode;
  }
  InputCommands c("    IY 1\n    IY 2\n    IX v1");
  EXPECT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(1), 1) << "IY 2 leaves text advance as it was";
}

TEST(CommandIZTest, GlidesThePointerThere) {
  InputCommands c("    IZ 320, 200\n    IM v1, v2");
  c.devices().setMouse(0, 0);
  const uint32_t start = c.f.platform().clock.ticks();
  EXPECT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(1), 320);
  EXPECT_EQ(c.f.var(2), 200);
  // The pointer must not jump: the move has to use up at least 100 ms of the clock.
  EXPECT_GE(c.f.platform().clock.ticks() - start, 100u);
}

TEST(CommandITest, UnknownSubcommandAndMissingEndByteFail) {
  {
    // 0x49 is 'I' and 0x51 is 'Q', a subcommand that IQ would need and 'I' does not know.
    InputCommands c("    bytes 49 51");
    EXPECT_FALSE(c.runToEnd());
  }
  {
    InputCommands c("    bytes 49 58 81 40\n    ! v1, 1");  // IX v1 without its 0x7F
    EXPECT_FALSE(c.runToEnd());
    EXPECT_EQ(c.f.var(1), 0);
  }
}

// The script presses Enter once. The first wait takes it and the second may not take it again, so
// the script runs out before v2 is set. The closing 'O' is never reached, hence the plain run().
TEST(CommandATest, WaitsForAKeyWithTheRepeatGuard) {
  InputCommands c("    A\n    ! v1, 1\n    A\n    ! v2, 1", "key Enter\n");
  c.f.run();
  EXPECT_EQ(c.f.var(1), 1);
  EXPECT_EQ(c.f.var(2), 0);
  EXPECT_EQ(c.f.runControl().reason(), EndReason::ScriptExhausted);
}

}  // namespace
}  // namespace vantor::testing
