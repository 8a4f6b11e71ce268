// Whole headless runs of the system commands: random numbers, timed waits,
// machine facts, starting a program, and the input dialogs answered by the
// input script.
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// Limits each run in this file, so that a wait which fails to end cannot hang the test.
const std::vector<std::string> kSafety = {"--max-time", "600000"};

TEST(SystemRunTest, RandomNumbersTimedWaitsAndFacts) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    ZR 6, v1, 0
    Y 4, 100
    ! v2, v0
    bytes 5a 54 01 40 7f    ; ZT 1, 0: the clock base is now
    Y 3, 60                 ; one second
    bytes 5a 54 02 83 7f    ; ZT 2, v3: tenths of a second since the base
    bytes 5a 54 14 4a 7f    ; ZT 20, 10: sleep 100 ms
    bytes 5a 54 05 84 7f    ; ZT 5, v4: hundredths
    bytes 5a 5a 03 8a 7f    ; ZZ 3, v10: the desktop
    bytes 5a 5a 04 40 7f    ; ZZ 4: the screen into v0..v2 (v1, v2 overwritten)
    ! v5, v0
    O
)");
  HeadlessRun run = runHeadless(work, game, kSafety);
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  const Json& v = run.state["variables"];
  // The closing O ends a run with this reason, so here it means that the whole page was executed.
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  EXPECT_GE(v[2].integer(), 1);
  EXPECT_LE(v[2].integer(), 100);
  // Y 3 counts sixtieths of a second: 60 of them are 1000 ms, which ZT 2 reports as 10 tenths
  // since the base set by ZT 1.
  EXPECT_EQ(v[3].integer(), 10);
  // The same base still counts: 100 hundredths from the wait plus 10 from the sleep make 110, with
  // one more allowed.
  EXPECT_GE(v[4].integer(), 110);
  EXPECT_LE(v[4].integer(), 111);
  // ZZ 3 was given v10 and fills three variables in a row: width, height and colour depth.
  EXPECT_EQ(v[10].integer(), 1920);
  EXPECT_EQ(v[11].integer(), 1080);
  EXPECT_EQ(v[12].integer(), 32);
  EXPECT_EQ(v[5].integer(), 640);
}

// Two separate runs of one game must draw alike, or runs could not be repeated. Comparing the
// second draw as well shows that the sequences stay in step beyond their first number.
TEST(SystemRunTest, TheSameRunDrawsTheSameNumbers) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    ZR 1000, v1, 0
    ZR 1000, v2, 0
    O
)");
  HeadlessRun first = runHeadless(work, game, kSafety);
  HeadlessRun second = runHeadless(work, game, kSafety);
  EXPECT_EQ(first.state["variables"][1].integer(), second.state["variables"][1].integer());
  EXPECT_EQ(first.state["variables"][2].integer(), second.state["variables"][2].integer());
}

// Y 3, 10001 turns the switch on and is no wait: at 60 to the second it would last over 166
// seconds, far past the limit checked below. The second Y leaves the value for the key that ended
// it in v0, 16 for Enter.
TEST(SystemRunTest, AKeyEndsTheWaitWhenTheCancelSwitchIsOn) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    Y 3, 10001
    Y 3, 600                ; ten seconds unless a key ends it
    ! v1, v0
    O
)");
  HeadlessRun run = runHeadless(work, game, kSafety, "wait 200\npress Enter\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["variables"][1].integer(), 16);
  EXPECT_LT(run.state["time_ms"].integer(), 1000);
}

// The script's answers are taken in the order in which the dialogs open. Each dialog overwrites
// v0, so the page copies it to another variable before opening the next one.
TEST(SystemRunTest, DialogsAnsweredByTheScript) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    NI v1, 5, 1, 10
    ! v2, v0
    MS 3, "なまえ"
    MI 3, 4, "名前を入れてください"
    ! v3, v0
    MJ 3, 100, 200, 16, 4
    ! v4, v0
    NI v5, 5, 1, 10
    ! v6, v0
    O
)");
  HeadlessRun run = runHeadless(work, game, kSafety,
                                "number 7\n"
                                "text \xE5\xA4\xAA\xE9\x83\x8E\n"  // 太郎
                                "cancel\n"
                                "wait 500\n"
                                "number 10\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  const Json& v = run.state["variables"];
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  EXPECT_EQ(v[1].integer(), 7);
  // For NI a 0 in v0 means answered, and 255 cancelled. MI and MJ differ: they give the character
  // count, so there 0 is the cancel.
  EXPECT_EQ(v[2].integer(), 0);
  EXPECT_EQ(v[3].integer(), 2) << "two characters";
  EXPECT_EQ(run.state["strings"][3].string, "\xE5\xA4\xAA\xE9\x83\x8E");
  EXPECT_EQ(v[4].integer(), 0) << "cancelled";
  EXPECT_EQ(v[5].integer(), 10) << "the wait ends at once and the next action answers";
  EXPECT_EQ(v[6].integer(), 0);
  EXPECT_GE(run.state["time_ms"].integer(), 500) << "the clock jumped to the wait's deadline";
}

TEST(SystemRunTest, ADialogWithTheScriptUsedUpEndsTheRun) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    NI v1, 5, 1, 10
    ! v2, v0
    IK 0
    MI 1, 4, "x"
    ! v3, 1
    O
)");
  HeadlessRun run = runHeadless(work, game, kSafety, "key Enter\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["variables"][2].integer(), 255) << "another action than `number` cancels";
  EXPECT_EQ(run.state["reason"].string, "script-exhausted");
  // The run ends inside the MI dialog, so the assignment after it is not executed.
  EXPECT_EQ(run.state["variables"][3].integer(), 0);
}

// UP ends the run by itself, which is why the page has no closing O; v1 staying 0 shows that
// nothing after it ran. A headless run only reports on stderr which program it would start. In the
// bytes, 3a closes each of the two strings.
TEST(SystemRunTest, StartingAProgramEndsTheRun) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    bytes 55 50 02 2e 3a 4e 45 58 54 2e 45 58 45 3a   ; UP 2, ".", "NEXT.EXE"
    ! v1, 1
)");
  HeadlessRun run = runHeadless(work, game, kSafety);
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  EXPECT_EQ(run.state["variables"][1].integer(), 0);
  EXPECT_NE(run.program.err.find("would start"), std::string::npos) << run.program.err;
}

}  // namespace
}  // namespace vantor::testing
