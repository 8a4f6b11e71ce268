// Whole headless runs that the input script plays: key waits, the mouse,
// and the end of the script at a player wait.
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// A limit far away, so that a wait that never ends fails the test instead
// of hanging it.
const std::vector<std::string> kSafety = {"--max-time", "600000"};

TEST(InputRunTest, KeyWaitsCountThePresses) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    ! v1, 0
    ! v3, 0
loop:
    IK 0
    ! v2, v0
    ! v3, v3 + 1
    { v2 == 16, other       ; Enter counts
    ! v1, v1 + 1
other:
    { v2 == 64, loop        ; until Escape
    O
)");
  HeadlessRun run = runHeadless(work, game, kSafety, "key Enter\nkey Enter 300\nkey Right\nkey Escape\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  const Json& v = run.state["variables"];
  EXPECT_EQ(v[1].integer(), 2);
  EXPECT_EQ(v[2].integer(), 64);
  EXPECT_EQ(v[3].integer(), 4);
  EXPECT_GE(run.state["time_ms"].integer(), 300) << "Enter held 300 ms must be let go first";
}

TEST(InputRunTest, TheScriptUsedUpAtAKeyWaitEndsTheRun) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
loop:
    IK 0
    ! v1, v1 + 1
    @ loop
)");
  // Space is not in the release mask: each wait ends while it is still held.
  HeadlessRun run = runHeadless(work, game, kSafety, "key Space\nkey Space\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "script-exhausted");
  EXPECT_EQ(run.state["variables"][1].integer(), 2);
}

TEST(InputRunTest, ClicksAndThePointer) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    IK 1
    ! v1, v0
    IM v2, v3
    ! v4, v0
    IK 0
)");
  HeadlessRun run = runHeadless(work, game, kSafety, "click 100 50 right\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "script-exhausted");
  const Json& v = run.state["variables"];
  EXPECT_EQ(v[1].integer(), 0x20) << "the secondary button";
  EXPECT_EQ(v[2].integer(), 100);
  EXPECT_EQ(v[3].integer(), 50);
  EXPECT_EQ(v[4].integer(), 0x20) << "the right button is not in the release mask: still held";
}

TEST(InputRunTest, QuitDuringAKeyWait) {
  TempDir work;
  std::string game = buildGame(work, "page 1\n    A\n    ! v1, 1\n");
  HeadlessRun run = runHeadless(work, game, kSafety, "wait 500\nquit\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "quit");
  EXPECT_EQ(run.state["variables"][1].integer(), 0);
  EXPECT_GE(run.state["time_ms"].integer(), 500);
}

}  // namespace
}  // namespace vantor::testing
