// Finding the volumes from the command line, the directory and a
// configuration key, and the start-up failures that follow when that fails.
#include <filesystem>

#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

// Page 1 stores 42 in v1 and then hits 'O', a command that fails and so ends the run. A test that
// reads 42 back from v1 therefore knows that the scenario was found and executed, not just that
// start-up succeeded.
const char* kGame = "page 1\n    ! v1, 42\n    O\n";

TEST(DiscoveryRunTest, MissingDirectoryShowsTheCommandLineThenFails) {
  TempDir work;
  std::string missing = (work / "no-such-game").string();
  HeadlessRun run = runHeadless(work, missing, {});
  EXPECT_EQ(run.program.status, 1);
  EXPECT_EQ(run.state["reason"].string, "init-failed");
  const Json& boxes = run.state["message_boxes"];
  // An ASSERT, because the lines below index the first two boxes. The first box echoes the
  // argument with an empty caption and the second carries the error.
  ASSERT_GE(boxes.array.size(), 2u) << readFile(work / "state.json");
  EXPECT_EQ(boxes[0]["text"].string, missing);
  EXPECT_EQ(boxes[0]["caption"].string, "");
  EXPECT_EQ(boxes[1]["text"].string, "初期化ｴﾗｰ");
  EXPECT_EQ(boxes[1]["caption"].string, "Vantor3.6 Ver.3.14");
}

// The volumes are found here but hold no page 1, so the box text differs from the one for an empty
// directory.
TEST(DiscoveryRunTest, ScenarioWithoutPageOne) {
  TempDir work;
  std::string game = buildGame(work, "page 2\n    O\n");
  HeadlessRun run = runHeadless(work, game, {});
  EXPECT_EQ(run.program.status, 1);
  ASSERT_EQ(run.state["message_boxes"].array.size(), 1u);
  EXPECT_EQ(run.state["message_boxes"][0]["text"].string, "ｼﾅﾘｵﾃﾞｰﾀが見つかりません");
}

TEST(DiscoveryRunTest, EmptyDirectoryGivesTheInitialisationError) {
  TempDir work;
  fs::create_directories(work / "empty");
  HeadlessRun run = runHeadless(work, (work / "empty").string(), {});
  EXPECT_EQ(run.program.status, 1);
  ASSERT_EQ(run.state["message_boxes"].array.size(), 1u);
  EXPECT_EQ(run.state["message_boxes"][0]["text"].string, "初期化ｴﾗｰ");
}

TEST(DiscoveryRunTest, PrefixedAndCaseInsensitiveNames) {
  TempDir work;
  std::string game = buildGame(work, kGame);
  // GAMESA.QRC, named in lower case as a copy from a disc may be, with a
  // picture volume first in the directory.
  fs::rename(fs::path(game) / "ADISK.QRC", fs::path(game) / "gamesa.qrc");
  // fs::remove returns false for an absent file and does not throw, so the list may name volumes
  // that the builder did not write.
  for (const char* other : {"ACG.QRC", "AWAVE.QRC", "AMIDI.QRC", "ADATA.QRC"}) fs::remove(fs::path(game) / other);
  HeadlessRun run = runHeadless(work, game, {});
  // Status 0 although the last command failed: a failing command is an ordinary end of a run,
  // while the start-up failures above give 1.
  EXPECT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["variables"][1].integer(), 42);
}

TEST(DiscoveryRunTest, ConfigurationKeyNamesTheVolumes) {
  TempDir work;
  std::string game = buildGame(work, kGame);
  fs::path volume = fs::path(game) / "story.qrc";
  fs::rename(fs::path(game) / "ADISK.QRC", volume);
  fs::create_directories(work / "config");
  // runHeadless passes this same config directory as --config-dir, so the file must be in place
  // before the run. The path is written unescaped, which works while it has no backslash, the
  // escape character of .reg strings.
  writeFile(work / "config" / "registry.reg",
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quillmark\\MyGame]\n\"ScenarioA\"=\"" + volume.string() +
                "\"\n");
  // The option takes the place of the game directory as the last argument. No directory is given,
  // so the volume has to come from the key.
  HeadlessRun run = runHeadless(work, "-R=MyGame", {});
  EXPECT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  EXPECT_EQ(run.state["variables"][1].integer(), 42);
}

}  // namespace
}  // namespace vantor::testing
