// What a player reads when the game cannot start: options naming files
// that are not there are bad options (exit status 2, one line naming the
// file), before any window or box; a game that cannot start keeps its own
// texts and adds what is wrong as the box's detail (on stderr and in the
// end state).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/game_builder.h"
#include "tests/support/json.h"
#include "tests/support/run_program.h"

namespace vantor::testing {
namespace {

TEST(StartupErrorsTest, AnOptionNamingAMissingFileIsABadOption) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(testkit::writeGameFromAssembly(dir / "game", "page 1\n    O\n", "game.vsa", error)) << error;
  const std::string missing = (dir / "nonexistent.ttf").string();
  for (const char* option : {"--font-gothic", "--font-mincho", "--soundfont", "--script"}) {
    for (const std::string& path : {missing, dir.path().string()}) {  // a folder is no file either
      ProgramResult result = runProgram(VANTOR_BINARY, {"--headless", "--config-dir", (dir / "config").string(),
                                                        "--state-out", (dir / "state.json").string(), option, path,
                                                        (dir / "game").string()});
      EXPECT_EQ(result.status, 2) << option << " " << path;
      EXPECT_NE(result.err.find(std::string(option) + " " + path), std::string::npos) << result.err;
      EXPECT_EQ(result.err.find("IPA"), std::string::npos) << "no word of fonts that are installed: " << result.err;
    }
  }
}

struct BrokenGame {
  const char* name;
  // Prepares the game folder (the given path); the run is started on it.
  void (*prepare)(const std::filesystem::path& game);
  const char* text;    // UTF-8 of the game's own text of the last box
  const char* detail;  // in the detail of the last box
};

void missingFolder(const std::filesystem::path&) {}
void emptyFolder(const std::filesystem::path& game) { std::filesystem::create_directories(game); }
void cutScenario(const std::filesystem::path& game) {
  std::string error;
  ASSERT_TRUE(testkit::writeGameFromAssembly(game, "page 1\n    text \"\xE3\x81\x82\"\n    O\n", "game.vsa", error));
  // Sectors of 256 bytes: the page in the second, the entry table in the
  // third; the copy breaks off in between.
  std::filesystem::resize_file(game / "ADISK.QRC", 400);
}

TEST(StartupErrorsTest, TheBoxSaysWhatIsWrong) {
  const BrokenGame games[] = {
      {"missing folder", missingFolder, "\xE5\x88\x9D\xE6\x9C\x9F\xE5\x8C\x96\xEF\xBD\xB4\xEF\xBE\x97\xEF\xBD\xB0",
       "no archive volumes were found"},  // 初期化ｴﾗｰ
      {"empty folder", emptyFolder, "\xE5\x88\x9D\xE6\x9C\x9F\xE5\x8C\x96\xEF\xBD\xB4\xEF\xBE\x97\xEF\xBD\xB0",
       "no archive volumes were found"},
      {"cut scenario", cutScenario, "\xEF\xBD\xBC\xEF\xBE\x85\xEF\xBE\x98\xEF\xBD\xB5", "ADISK.QRC: cut at byte"},  // ｼﾅﾘｵ…
  };
  for (const BrokenGame& game : games) {
    TempDir dir;
    game.prepare(dir / "game");
    ProgramResult result = runProgram(VANTOR_BINARY, {"--headless", "--config-dir", (dir / "config").string(),
                                                      "--state-out", (dir / "state.json").string(),
                                                      (dir / "game").string()});
    EXPECT_EQ(result.status, 1) << game.name;
    EXPECT_NE(result.err.find(game.detail), std::string::npos) << game.name << ": " << result.err;
    std::optional<Json> state = parseJson(readFile(dir / "state.json"));
    ASSERT_TRUE(state) << game.name;
    EXPECT_EQ((*state)["reason"].string, "init-failed");
    const auto& boxes = (*state)["message_boxes"].array;
    ASSERT_FALSE(boxes.empty()) << game.name;
    EXPECT_NE(boxes.back()["text"].string.find(game.text), std::string::npos) << game.name;
    EXPECT_NE(boxes.back()["detail"].string.find(game.detail), std::string::npos)
        << game.name << ": " << boxes.back()["detail"].string;
  }
  // The missing folder's own box names it and says it is not there.
  TempDir dir;
  ProgramResult result = runProgram(VANTOR_BINARY, {"--headless", "--config-dir", (dir / "config").string(),
                                                    "--state-out", (dir / "state.json").string(),
                                                    (dir / "nowhere").string()});
  std::optional<Json> state = parseJson(readFile(dir / "state.json"));
  ASSERT_TRUE(state);
  ASSERT_GE((*state)["message_boxes"].array.size(), 2u);
  EXPECT_EQ((*state)["message_boxes"][0]["detail"].string, "there is no folder " + (dir / "nowhere").string());
}

}  // namespace
}  // namespace vantor::testing
