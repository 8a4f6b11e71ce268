/*
 * Tests the scripts that stand in for a player, from text to effect. The parser turns lines into
 * typed actions or one error naming file and line. Harness then feeds a parsed script to a
 * ScriptPlayer and drives it with engine steps on a virtual clock, collecting key state in the
 * input object and the other effects as a string of events. The timing tables fix when each action
 * starts and finishes, and the dialog tables fix how the next action answers a message box or an
 * input dialog. Position, the count of finished actions, is the common measure of progress.
 */
#include "platform/headless/script.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/headless/clock.h"

namespace vantor::platform {
namespace {

// ---- parsing ----------------------------------------------------------

TEST(ScriptParser, ReadsEveryAction) {
  std::string error;
  auto actions = parseScript(
      "# a comment line\n"
      "key Enter\n"
      "press KP8 120   # held longer\n"
      "down Z\r\n"
      "up 7\n"
      "wait 500\n"
      "mouse 10 -3\n"
      "click 320 200 right\n"
      "text  Hello a#1 world   # trailing comment\n"
      "text \"quoted \\\"# kept\\\\\"  # comment\n"
      "number -42\n"
      "network create\n"
      "network join 192.168.0.1\n"
      "file saves/A.QVK\n"
      "cancel\n"
      "answer yes\n"
      "close\n"
      "\n"
      "quit\n"
      "key F12 0\n"
      "down LButton\n",
      "s.txt", error);
  ASSERT_TRUE(actions) << error;
  ASSERT_EQ(actions->size(), 19u);
  const auto& a = *actions;
  EXPECT_EQ(a[0].type, ActionType::Key);
  EXPECT_EQ(a[0].vk, 0x0D);
  EXPECT_EQ(a[0].ms, kDefaultHoldMs);
  EXPECT_EQ(a[0].line, 2);
  EXPECT_EQ(a[1].vk, 0x68);
  EXPECT_EQ(a[1].ms, 120u);
  EXPECT_EQ(a[2].type, ActionType::Down);
  // Letters and digits use their ASCII code as the virtual key.
  EXPECT_EQ(a[2].vk, 'Z');
  EXPECT_EQ(a[3].type, ActionType::Up);
  EXPECT_EQ(a[3].vk, '7');
  EXPECT_EQ(a[4].ms, 500u);
  EXPECT_EQ(a[5].x, 10);
  EXPECT_EQ(a[5].y, -3);
  EXPECT_EQ(a[6].type, ActionType::Click);
  EXPECT_EQ(a[6].vk, kVkRButton);
  // Unquoted text loses the blanks around it. A # starts a comment only after a blank, so the one
  // inside a#1 stays.
  EXPECT_EQ(a[7].text, "Hello a#1 world");
  EXPECT_EQ(a[8].text, "quoted \"# kept\\");
  EXPECT_EQ(a[9].number, -42);
  EXPECT_TRUE(a[10].create);
  EXPECT_FALSE(a[11].create);
  EXPECT_EQ(a[11].address, (std::array<uint8_t, 4>{192, 168, 0, 1}));
  EXPECT_EQ(a[12].text, "saves/A.QVK");
  EXPECT_EQ(a[13].type, ActionType::Cancel);
  EXPECT_EQ(a[14].answer, BoxAnswer::Yes);
  EXPECT_EQ(a[15].type, ActionType::Close);
  EXPECT_EQ(a[16].type, ActionType::Quit);
  EXPECT_EQ(a[16].line, 19);
  EXPECT_EQ(a[17].vk, 0x7B);
  // A hold time of 0 is kept as given and not replaced by the default.
  EXPECT_EQ(a[17].ms, 0u);
  EXPECT_EQ(a[18].vk, 0x01);
}

TEST(ScriptParser, KnowsTheKeyNames) {
  const std::pair<const char*, uint16_t> names[] = {
      {"Up", 0x26},     {"Down", 0x28}, {"Left", 0x25},    {"Right", 0x27},   {"Enter", 0x0D}, {"Space", 0x20},
      {"Escape", 0x1B}, {"Tab", 0x09},  {"KP2", 0x62},     {"KP4", 0x64},     {"KP6", 0x66},   {"KP8", 0x68},
      {"A", 0x41},      {"Z", 0x5A},    {"0", 0x30},       {"9", 0x39},       {"F1", 0x70},    {"F12", 0x7B},
      {"LButton", 0x01}, {"RButton", 0x02},
  };
  for (const auto& [name, vk] : names) EXPECT_EQ(virtualKeyFromName(name), vk) << name;
  // Names must match exactly: no leading zero in F01, no alias for Enter, and of the keypad keys
  // KP5 is refused while 2, 4, 6 and 8 are known.
  for (const char* bad : {"F0", "F13", "F01", "KP5", "AB", "", "Return"}) EXPECT_EQ(virtualKeyFromName(bad), std::nullopt) << bad;
}

struct BadLine {
  const char* line;
  const char* message;
};

class ScriptParserErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptParserErrors, NameTheFileAndLine) {
  std::string error;
  // The bad line sits third, after a good line and a comment, so the 3 in the message shows that
  // comment lines are counted too.
  const std::string text = std::string("wait 1\n# fine\n") + GetParam().line + "\nwait 2\n";
  EXPECT_FALSE(parseScript(text, "play.txt", error));
  EXPECT_EQ(error, std::string("play.txt:3: ") + GetParam().message);
}

// Numbers must be whole tokens, so 10ms fails as a unit instead of being read as 10. Address parts
// must fit a byte and there must be four of them: 256 and 1.2.3 are both refused. A bare network
// lacks an argument, while network leave has one of the wrong kind and gets the usage message.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptParserErrors,
    ::testing::Values(BadLine{"jump 3", "unknown action 'jump'"}, BadLine{"key", "missing argument"},
                      BadLine{"key Return", "unknown key 'Return'"}, BadLine{"press A 1 2", "too many arguments"},
                      BadLine{"wait -5", "expected milliseconds, got '-5'"}, BadLine{"wait 10ms", "expected milliseconds, got '10ms'"},
                      BadLine{"mouse 1", "missing argument"}, BadLine{"click 1 2 middle", "expected left or right"},
                      BadLine{"text", "expected a string"}, BadLine{"text \"open", "missing closing quote"},
                      BadLine{"number x", "expected a number, got 'x'"},
                      BadLine{"network join 1.2.3.256", "expected an address A.B.C.D, got '1.2.3.256'"},
                      BadLine{"network join 1.2.3", "expected an address A.B.C.D, got '1.2.3'"},
                      BadLine{"network", "missing argument"}, BadLine{"network leave", "expected 'network create' or 'network join A.B.C.D'"},
                      BadLine{"answer maybe", "expected ok, yes or no"}, BadLine{"quit now", "too many arguments"}));

// ---- timing -----------------------------------------------------------

// Engine steps, written as letters: P pump, I input poll (clock +1 ms,
// then the script acts), W / w enter / leave a player wait, S<n> sleep n ms;
// a number after P, I or S repeats it (P, I) or gives the time (S).
class Harness {
 public:
  explicit Harness(const std::string& script) {
    std::string error;
    auto actions = parseScript(script, "t", error);
    EXPECT_TRUE(actions) << error;
    // The player works on the harness's own clock and input, so tests read key state and time from
    // those members; what it reports as events is appended in order.
    player = std::make_unique<ScriptPlayer>(*actions, clock, input, [this](const Event& e) { events += describe(e); });
  }
  void run(const std::string& steps) {
    for (size_t i = 0; i < steps.size();) {
      const char op = steps[i++];
      int count = 0;
      // Tells a missing number from a written 0: P alone pumps once, P0 would not pump at all. The
      // digits are read in base 10, so S250 gives 250.
      bool counted = false;
      while (i < steps.size() && std::isdigit(static_cast<unsigned char>(steps[i]))) counted = true, count = count * 10 + (steps[i++] - '0');
      if (!counted) count = 1;
      switch (op) {
        case 'P': for (int n = 0; n < count; ++n) player->onPump(); break;
        // Time moves before the poll, so the script acts on the new tick: I50 makes its last poll
        // at 50 ms, not at 49.
        case 'I': for (int n = 0; n < count; ++n) clock.sleep(1), player->onInputPoll(); break;
        case 'W': player->onPlayerWait(true); break;
        case 'w': player->onPlayerWait(false); break;
        case 'S': clock.sleep(static_cast<uint32_t>(count)); break;
        case ' ': break;
        default: ADD_FAILURE() << "bad step " << op;
      }
    }
  }
  static std::string describe(const Event& e) {
    switch (e.type) {
      case EventType::Close: return "close ";
      case EventType::MouseMove: return "move" + std::to_string(e.x) + "," + std::to_string(e.y) + " ";
      // Code 1 is the left button and 2 the right, with + for pressed and - for released.
      case EventType::MouseButton: return "button" + std::to_string(e.code) + (e.flag ? "+ " : "- ");
      case EventType::ScriptExhausted: return "exhausted ";
      default: return "other ";
    }
  }
  std::string keys() const {
    std::string down;
    // Keys are listed in this fixed order, whatever order they were pressed in. The braces give
    // the elements one type, which the initializer list needs to be deduced.
    for (uint16_t vk : {uint16_t{'A'}, uint16_t{'B'}, uint16_t{0x0D}, kVkLButton, kVkRButton}) {
      if (input.keyDown(vk)) down += vk == 0x0D ? "Enter " : vk == kVkLButton ? "L " : vk == kVkRButton ? "R " : std::string(1, static_cast<char>(vk)) + " ";
    }
    return down;
  }

  // The player uses the clock and the input, so both are declared before it and are destroyed
  // after it.
  VirtualClock clock;
  HeadlessInput input;
  std::unique_ptr<ScriptPlayer> player;
  std::string events;
};

struct TimingCase {
  const char* name;
  const char* script;
  const char* steps;
  uint64_t elapsed;
  size_t position;  // actions finished
  const char* keysDown;
  const char* events;
};

class ScriptTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(ScriptTiming, FollowsTheRules) {
  const TimingCase& c = GetParam();
  Harness h(c.script);
  h.run(c.steps);
  EXPECT_EQ(h.clock.elapsed(), c.elapsed);
  // A press counts as finished late. With "press A" and the default hold, A goes down at poll 1,
  // is released at poll 51, and only poll 52 finishes the action and runs the next one, so
  // position is still 0 at I51.
  EXPECT_EQ(h.player->position(), c.position);
  EXPECT_EQ(h.keys(), c.keysDown);
  // Compared as one whole string, so a repeated or misplaced event fails the case, such as a
  // second "exhausted " in "W w W".
  EXPECT_EQ(h.events, c.events);
}

// A key action fires on the fourth poll of a player wait. In "W I20" with two Enter keys held 5
// ms, the first goes down at 4, is released at 9 and is finished at 10. If the same wait goes on,
// the second needs ten more polls and goes down at 20; if a new wait starts at 10, four polls are
// enough and it goes down at 14. The end of the script settles likewise: a key finished at 55
// leads to exhausted at 65, or at once when a new wait begins.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScriptTiming,
    ::testing::Values(
        // wait is a deadline counted from when the script reaches it
        TimingCase{"wait_not_yet", "wait 100\ndown A", "I99", 99, 0, "", ""},
        TimingCase{"wait_reached", "wait 100\ndown A", "I100", 100, 2, "A ", ""},
        TimingCase{"wait_after_sleep", "wait 100\ndown A", "P S250 P", 250, 2, "A ", ""},
        TimingCase{"pump_takes_no_time", "wait 10\ndown A", "P1000", 0, 0, "", ""},
        TimingCase{"wait_counts_from_reaching", "down A\nwait 10\nup A", "S50 P I9", 59, 1, "A ", ""},
        TimingCase{"wait_counted_then_done", "down A\nwait 10\nup A", "S50 P I10", 60, 3, "", ""},
        // press: pressed at once, released after its hold time, finished at
        // the poll after the one that read the release
        TimingCase{"press_held", "press A\ndown B", "I50", 50, 0, "A ", ""},
        TimingCase{"press_release_read", "press A\ndown B", "I51", 51, 0, "", ""},
        TimingCase{"press_finished_after_read", "press A\ndown B", "I52", 52, 2, "B ", ""},
        TimingCase{"press_release_needs_poll", "press A\ndown B", "P S100 P", 100, 0, "", ""},
        TimingCase{"press_release_then_polls", "press A\ndown B", "P S100 P I2", 102, 2, "B ", ""},
        TimingCase{"press_hold_time", "press A 5\npress B 5", "P I6", 6, 1, "B ", ""},
        TimingCase{"press_same_key_twice", "press A 5\npress A 5", "P I5", 5, 0, "", ""},
        // key: waits for a player wait, fires after its first pass of polls
        TimingCase{"key_waits", "key Enter", "I30", 30, 0, "", ""},
        TimingCase{"key_not_at_entry", "key Enter", "I30 W I3", 33, 0, "", ""},
        TimingCase{"key_in_wait", "key Enter", "I30 W I4", 34, 0, "Enter ", ""},
        TimingCase{"key_already_waiting", "key Enter\ndown A", "W P I55", 55, 2, "A ", ""},
        TimingCase{"key_after_key_settles", "key Enter 5\nkey Enter 5", "W I19", 19, 1, "", ""},
        TimingCase{"key_after_key_fires", "key Enter 5\nkey Enter 5", "W I20", 20, 1, "Enter ", ""},
        TimingCase{"key_after_key_next_wait", "key Enter 5\nkey Enter 5", "W I10 w W I4", 14, 1, "Enter ", ""},
        TimingCase{"key_then_exhausted", "key Enter", "W I55 w W", 55, 1, "", "exhausted "},
        TimingCase{"used_up_in_a_wait", "key Enter", "W I65", 65, 1, "", "exhausted "},
        TimingCase{"used_up_wait_settles", "key Enter", "W I64", 64, 1, "", ""},
        // down, up, mouse, close, quit act at once
        TimingCase{"down_up", "down A\ndown B\nup A", "P", 0, 3, "B ", ""},
        TimingCase{"mouse", "mouse 10 20", "P", 0, 1, "", "move10,20 "},
        TimingCase{"close", "close\nanswer yes", "P", 0, 1, "", "close "},
        TimingCase{"click", "click 5 6 right\ndown A", "I52", 52, 2, "A ", "move5,6 button2+ button2- "},
        TimingCase{"lbutton_press", "press LButton 2", "I4", 4, 1, "", "button1+ button1- "},
        // used up: a player wait ends the run, once
        TimingCase{"empty_script_wait", "", "W w W", 0, 0, "", "exhausted "},
        TimingCase{"empty_script_polls", "# nothing\n", "I5 P", 5, 0, "", ""},
        TimingCase{"final_wait_in_player_wait", "wait 10", "W I10", 10, 1, "", "exhausted "},
        TimingCase{"final_down_in_player_wait", "down A", "W", 0, 1, "A ", "exhausted "},
        TimingCase{"final_down_then_wait", "down A", "P W", 0, 1, "A ", "exhausted "}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- dialogs ----------------------------------------------------------

struct BoxCase {
  const char* name;
  const char* script;
  BoxButtons buttons;
  BoxAnswer answer;
  size_t position;
};

class ScriptBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ScriptBoxes, AnswerOrDefault) {
  const BoxCase& c = GetParam();
  Harness h(c.script);
  // One pump carries out the instant actions ahead of the box, such as close, but stops at an
  // answer, which is left for answerBox to take.
  h.run("P");
  EXPECT_EQ(h.player->answerBox(c.buttons), c.answer);
  EXPECT_EQ(h.player->position(), c.position);
}

// An answer that does not fit the buttons is mapped to one that does: ok on a yes/no box means
// Yes, no on an ok box means Ok. A box does not wait for the script, so with a wait still pending
// it gets the default, No or Ok, and position stays put. After quit the box gets Yes and the
// "answer no" that follows is not used.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ScriptBoxes,
    ::testing::Values(BoxCase{"yes", "answer yes", BoxButtons::YesNo, BoxAnswer::Yes, 1},
                      BoxCase{"no", "answer no", BoxButtons::YesNo, BoxAnswer::No, 1},
                      BoxCase{"ok_on_yes_no", "answer ok", BoxButtons::YesNo, BoxAnswer::Yes, 1},
                      BoxCase{"no_on_ok", "answer no", BoxButtons::Ok, BoxAnswer::Ok, 1},
                      BoxCase{"default_yes_no", "wait 10\nanswer yes", BoxButtons::YesNo, BoxAnswer::No, 0},
                      BoxCase{"default_ok", "", BoxButtons::Ok, BoxAnswer::Ok, 0},
                      BoxCase{"quit_says_yes", "quit\nanswer no", BoxButtons::YesNo, BoxAnswer::Yes, 1},
                      BoxCase{"close_then_answer", "close\nanswer yes", BoxButtons::YesNo, BoxAnswer::Yes, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct InputCase {
  const char* name;
  const char* script;
  InputKind kind;
  InputReply::Outcome outcome;
  size_t position;
  uint64_t elapsed;
  const char* events;
};

class ScriptInputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(ScriptInputs, AnswerCancelOrEnd) {
  const InputCase& c = GetParam();
  Harness h(c.script);
  // No step is run first: answerInput itself carries out the instant actions in front of the
  // answer, so "down A" then "text x" ends at position 2.
  const InputReply reply = h.player->answerInput(c.kind);
  EXPECT_EQ(reply.outcome, c.outcome);
  EXPECT_EQ(reply.action != nullptr, c.outcome == InputReply::Answered);
  EXPECT_EQ(h.player->position(), c.position);
  // Unlike a box, an input dialog sits out a pending wait by moving the clock, so "wait 500" gives
  // 500 here without a single poll.
  EXPECT_EQ(h.clock.elapsed(), c.elapsed);
  EXPECT_EQ(h.events, c.events);
}

// An explicit cancel is used up by the dialog, position 1. An action of another kind also cancels
// but stays in the script, position 0, so that it can still act afterwards.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ScriptInputs,
    ::testing::Values(InputCase{"text", "text hi", InputKind::Text, InputReply::Answered, 1, 0, ""},
                      InputCase{"number", "number 7", InputKind::Number, InputReply::Answered, 1, 0, ""},
                      InputCase{"network", "network create", InputKind::Network, InputReply::Answered, 1, 0, ""},
                      InputCase{"file", "file a.txt", InputKind::File, InputReply::Answered, 1, 0, ""},
                      InputCase{"cancel", "cancel\ntext x", InputKind::Text, InputReply::Cancelled, 1, 0, ""},
                      InputCase{"other_action", "text x", InputKind::Number, InputReply::Cancelled, 0, 0, ""},
                      InputCase{"key_is_other", "key Enter", InputKind::Text, InputReply::Cancelled, 0, 0, ""},
                      InputCase{"instant_actions_first", "down A\ntext x", InputKind::Text, InputReply::Answered, 2, 0, ""},
                      InputCase{"wait_jumps", "wait 500\ntext x", InputKind::Text, InputReply::Answered, 2, 500, ""},
                      InputCase{"wait_then_used_up", "wait 20", InputKind::File, InputReply::Exhausted, 1, 20, "exhausted "},
                      InputCase{"used_up", "", InputKind::Text, InputReply::Exhausted, 0, 0, "exhausted "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptInputs, AnswerCarriesTheValues) {
  // One answer is taken per call in script order. The text stays in UTF-8 here; turning it into
  // Shift-JIS is not the player's work.
  Harness h("text \xE3\x81\x82 b\nnetwork join 10.0.0.2\nnumber 65535");
  EXPECT_EQ(h.player->answerInput(InputKind::Text).action->text, "\xE3\x81\x82 b");
  EXPECT_EQ(h.player->answerInput(InputKind::Network).action->address, (std::array<uint8_t, 4>{10, 0, 0, 2}));
  EXPECT_EQ(h.player->answerInput(InputKind::Number).action->number, 65535);
  EXPECT_TRUE(h.player->usedUp());
}

}  // namespace
}  // namespace vantor::platform
