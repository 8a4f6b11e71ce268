// The demo played headless with its own input script, to its end: what its
// scenes leave in the variables, as its header lists them.
#include <filesystem>

#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

TEST(DemoRunTest, TheScenesLeaveWhatTheDemoSays) {
  const fs::path demo = fs::path(VANTOR_BINARY).parent_path() / "demo-game";
  if (!fs::exists(demo / "ADISK.QRC")) GTEST_SKIP() << "the demo game is not built at " << demo;
  TempDir work;
  const HeadlessRun run = runHeadless(work, demo.string(), {"--save-dir", (work / "saves").string()},
                                      readFile(VANTOR_DEMO_SCRIPT));
  ASSERT_EQ(run.state["reason"].string, "quit") << run.program.err;
  const Json& v = run.state["variables"];
  EXPECT_EQ(v[1].integer(), 55);
  // The save scene saved, then loaded: the load resumes after the save.
  EXPECT_EQ(v[130].integer(), 0);
  // The sound scene: the looping chime a second in, then stopped; the pair
  // 0.3 s in; a stereo device with volume and balance; the tune that loops
  // under the whole demo is entry 1.
  struct Expected {
    int variable;
    int64_t value;
  };
  for (Expected e : {Expected{150, 1}, {151, 100}, {152, 0}, {153, 1}, {154, 30}, {155, 2}, {156, 3}, {157, 1},
                     {158, 1}, {159, 0}, {160, 0}}) {
    EXPECT_EQ(v[static_cast<size_t>(e.variable)].integer(), e.value) << "v" << e.variable;
  }
}

}  // namespace
}  // namespace vantor::testing
