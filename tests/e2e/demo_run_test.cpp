// The demo played headless with its own input script, to its end: what its
// rooms leave in the variables, as its header lists them, and the guide's
// lines, Japanese and English.
#include <filesystem>

#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

TEST(DemoRunTest, TheRoomsLeaveWhatTheDemoSays) {
  const fs::path demo = fs::path(VANTOR_BINARY).parent_path() / "demo-game";
  if (!fs::exists(demo / "ADISK.QRC")) GTEST_SKIP() << "the demo game is not built at " << demo;
  TempDir work;
  const HeadlessRun run = runHeadless(work, demo.string(), {"--save-dir", (work / "saves").string()},
                                      readFile(VANTOR_DEMO_SCRIPT));
  ASSERT_EQ(run.state["reason"].string, "quit") << run.program.err;
  const Json& v = run.state["variables"];
  struct Expected {
    int variable;
    int64_t value;
  };
  // The script's keys reach the rooms they are meant for only when every
  // page waits where the script expects: the key room counts two Enters and
  // a click, the choice room takes the second item, the name dialog gets
  // three characters, the save room saves and then loads (the load resumes
  // after the save). The sound rooms: the looping chime a second in, then
  // stopped; the pair 0.3 s in; a stereo device with volume and balance;
  // the tune under the whole demo is entry 1; the music line's fade back
  // has ended. The picture rooms ran both transition tours.
  for (Expected e : {Expected{1, 55}, {12, 49}, {21, 111}, {50, 3}, {80, 2}, {111, 3}, {130, 0}, {150, 1},
                     {151, 100}, {152, 0}, {153, 1}, {154, 30}, {155, 2}, {156, 3}, {157, 1}, {158, 1},
                     {159, 0}, {160, 0}, {161, 1}, {75, 27}, {77, 33}, {140, 416}, {141, 140}}) {
    EXPECT_EQ(v[static_cast<size_t>(e.variable)].integer(), e.value) << "v" << e.variable;
  }
  EXPECT_EQ(run.state["strings"][10].string, "ようこそ、ヴァンさん。");
  std::string printed;
  for (const Json& text : run.state["printed_text"].array) printed += text.string + "\n";
  for (const char* line : {"ようこそ、ヴァンター３６の館へ。案内人のミオです。\n",
                           "Welcome to the house of vantor36. I am Mio, your guide.\n", "はなしかけました。\n",
                           "You spoke to Mio.\n", "Five scores add up to 64, and their mean is 12.8.\n",
                           "Loaded - you are back where you saved.\n"}) {
    EXPECT_NE(printed.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace vantor::testing
