// Whole headless runs of fades and transitions: their engine time, their
// end states, and a scripted key press cancelling them.
#include <cstdio>

#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

const std::vector<std::string> kSafety = {"--max-time", "600000"};

// 'PF' and 'PW' written byte by byte: 'P', 'F' or 'W', the form, then
// small constants (0x40 + n) as expressions ending in 0x7F.
std::string fadeBytes(char letter, int form, int n, int k = -1) {
  char line[64];
  if (k < 0) std::snprintf(line, sizeof line, "    bytes 50 %02x %02x %02x 7f\n", letter, form, 0x40 + n);
  else std::snprintf(line, sizeof line, "    bytes 50 %02x %02x %02x 7f %02x 7f\n", letter, form, 0x40 + n, 0x40 + k);
  return line;
}

TEST(FadeRunTest, AFadeOutTakesItsTimeAndLeavesTheNewColoursForTheFadeIn) {
  TempDir work;
  std::string game = buildGame(work, "page 1\n    PS 20, 200, 100, 50\n" + fadeBytes('F', 1, 3) +
                                         "    PG v10, 20, 1\n"
                                         "    PS 20, 1, 2, 3\n" +
                                         fadeBytes('F', 1, 3) +  // already out: nothing
                                         "    PG v13, 20, 1\n" + fadeBytes('F', 0, 0) + "    O\n");
  HeadlessRun run = runHeadless(work, game, kSafety);
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  const Json& v = run.state["variables"];
  // Colour reads give the back copy while faded out.
  EXPECT_EQ(v[10].integer(), 200);
  EXPECT_EQ(v[12].integer(), 50);
  EXPECT_EQ(v[13].integer(), 1);
  EXPECT_EQ(v[15].integer(), 3);
  const Json& palette = run.state["palette"];
  EXPECT_EQ(palette[20][0].integer(), 1);
  EXPECT_EQ(palette[20][2].integer(), 3);
  EXPECT_GE(run.state["time_ms"].integer(), 800);
  EXPECT_LT(run.state["time_ms"].integer(), 900);
}

TEST(FadeRunTest, AKeyPressEndsAKeyedFadeInTheBlackState) {
  TempDir work;
  // The second fade out finds the screen already out: it starts nothing
  // and its key mask is 0.
  std::string game = buildGame(work, "page 1\n    PS 20, 200, 100, 50\n" + fadeBytes('F', 3, 30, 1) + "    ! v1, v0\n" +
                                         fadeBytes('F', 3, 30, 1) + "    ! v2, v0 + 5\n    O\n");
  HeadlessRun run = runHeadless(work, game, kSafety, "wait 300\npress Enter\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["variables"][1].integer(), 16);
  EXPECT_EQ(run.state["variables"][2].integer(), 5);
  EXPECT_EQ(run.state["palette"][20][0].integer(), 200);  // colour reads give the back copy
  EXPECT_GE(run.state["time_ms"].integer(), 300);
  EXPECT_LT(run.state["time_ms"].integer(), 1000);  // the fade would take 8 s
}

TEST(FadeRunTest, AKeyPressStopsACancellableTransition) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    CF 0, 200, 640, 100, 12
    CE 0, 200, 640, 100, 0, 0, 12, 20, 1
    ! v1, v0
    CE 0, 200, 640, 100, 0, 0, 33, 0, 1
    ! v2, v0 + 5
    O
)");
  HeadlessRun run = runHeadless(work, game, kSafety, "wait 400\npress Enter\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["variables"][1].integer(), 16);
  EXPECT_EQ(run.state["variables"][2].integer(), 5);  // effect 33 starts nothing: result 0
  EXPECT_GE(run.state["time_ms"].integer(), 400);
  EXPECT_LT(run.state["time_ms"].integer(), 1600);
}

TEST(FadeRunTest, TransitionsRunToTheirEndTheSameWayEveryTime) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    WW 640, 400, 16
    CF 0, 200, 640, 200, 9
    CE 0, 200, 640, 200, 0, 0, 31, 0, 0
    CE 0, 200, 640, 200, 0, 0, 24, 0, 0
    O
)");
  std::vector<std::string> options = {"--max-time", "600000", "--variant", "3.14a"};
  HeadlessRun first = runHeadless(work, game, options);
  HeadlessRun second = runHeadless(work, game, options);
  ASSERT_EQ(first.program.status, 0) << first.program.err;
  EXPECT_EQ(first.state["time_ms"].integer(), second.state["time_ms"].integer());
  EXPECT_GE(first.state["time_ms"].integer(), 2540 + 800);
  EXPECT_EQ(first.state["screen"]["depth"].integer(), 16);
  EXPECT_EQ(first.state["steps"].integer(), second.state["steps"].integer());
}

}  // namespace
}  // namespace vantor::testing
