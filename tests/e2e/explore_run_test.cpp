// vantor-tool explore on whole games: the whole demo explored, a game
// with a cycle and a dead end, the same report whatever the number of
// jobs, and a report page that escapes what it shows.
#include <filesystem>
#include <map>

#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

// Runs the explorer on `game` into work/`name`; the parsed explore.json.
Json exploreGame(const TempDir& work, const std::string& game, const std::string& name,
                 std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"explore", game, "-o", (work / name).string(), "--engine", VANTOR_BINARY,
                                   "--max-steps", "20000"};
  args.insert(args.end(), extra.begin(), extra.end());
  ProgramResult result = runProgram(VANTOR_TOOL, args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("paths done"), std::string::npos) << "progress on stderr";
  auto report = parseJson(readFile(work / name / "explore.json"));
  EXPECT_TRUE(report) << "explore.json is JSON";
  return report ? *report : Json{};
}

std::vector<std::string> findingKinds(const Json& report) {
  std::vector<std::string> kinds;
  for (const Json& f : report["findings"].array) kinds.push_back(f["kind"].string);
  return kinds;
}

// Choosing "again" comes back to the same menu with nothing changed; "stop"
// runs into 'O', a command that fails.
const char* const kCycleGame = R"(
page 1
    text "はじまり"
menu:
    $ again
    text "もういちど"
    $
    $ stop
    text "おわり"
    $
    ]
again:
    @ menu
stop:
    ! v1, 1
    O
)";

TEST(ExploreRunTest, ACycleAndADeadEndAreExactlyTheFindings) {
  TempDir work;
  const std::string game = buildGame(work, kCycleGame);
  const Json report = exploreGame(work, game, "report", {"--jobs", "2"});
  const auto& paths = report["paths"].array;
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0]["end"].string, "cycle");
  ASSERT_EQ(paths[0]["choices"].array.size(), 1u) << "the same menu with the same variables";
  EXPECT_EQ(paths[0]["choices"][0]["text"].string, "もういちど");
  EXPECT_EQ(paths[1]["end"].string, "command-failed");
  ASSERT_EQ(paths[1]["choices"].array.size(), 1u);
  EXPECT_EQ(paths[1]["choices"][0]["text"].string, "おわり");
  EXPECT_EQ(findingKinds(report), (std::vector<std::string>{"cycle", "failing-command"}));
  EXPECT_TRUE(fs::exists(work / "report" / paths[1]["screenshot"].string)) << "the last screen, small";
  EXPECT_TRUE(fs::exists(work / "report" / "explore.html"));
}

TEST(ExploreRunTest, TheWholeDemoIsExplored) {
  TempDir work;
  const fs::path demo = fs::path(VANTOR_BINARY).parent_path() / "demo-game";
  if (!fs::exists(demo / "ADISK.QRC")) GTEST_SKIP() << "the demo game is not built at " << demo;
  // Forty whole runs of the demo take minutes with AddressSanitizer; the
  // small games above explore the same code there.
  if (kAddressSanitizer) GTEST_SKIP() << "the demo's runs are too slow with AddressSanitizer";
  const Json report = exploreGame(work, demo.string(), "whole", {"--jobs", "3"});
  const auto& paths = report["paths"].array;
  ASSERT_FALSE(paths.empty());
  // The demo's menus: the choice room's, then the save menu; every item of
  // each is taken after every choice, and each choice leads on to
  // the greeting of the name dialog (answered with --text's default).
  const char* const sceneItems[] = {"しらべる", "はなす", "たちさる"};
  const char* const outcomes[] = {"あたりをしらべました。", "はなしかけました。", "たちさりました。"};
  std::map<std::string, int> taken;
  for (const Json& path : paths) {
    EXPECT_TRUE(path["end"].string == "max-steps" || path["end"].string == "cycle" || path["end"].string == "joined")
        << path["end"].string << ": nothing is left for a budget to cut";
    ASSERT_GE(path["choices"].array.size(), 2u);
    const std::string first = path["choices"][0]["text"].string;
    for (size_t c = 1; c < path["choices"].array.size(); ++c) {
      ++taken[first + "/" + path["choices"][c]["text"].string];
    }
    std::string printed;
    for (const Json& run : path["printed_text"].array) printed += run.string;
    for (size_t i = 0; i < 3; ++i) {
      if (first == sceneItems[i]) {
        EXPECT_NE(printed.find(outcomes[i]), std::string::npos) << first;
      }
    }
    EXPECT_NE(printed.find("ようこそ、テストさん。"), std::string::npos);
  }
  for (const char* scene : sceneItems) {
    for (const char* item : {"セーブ", "ロード", "おわり"}) {
      EXPECT_GT(taken[std::string(scene) + "/" + item], 0) << scene << " then " << item;
    }
  }
  // Every page is reached; page 2 starts with an 'O' that only a jump to
  // its start would run.
  EXPECT_EQ(report["coverage"]["2"]["not_reached"].array.size(), 1u);
  for (const std::string& kind : findingKinds(report)) {
    EXPECT_EQ(kind, "cycle") << "saving twice is the same state";
  }

  // A path's script replays it: the last path ends where it ended.
  const Json& last = paths.back();
  std::string script;
  for (const Json& line : last["script"].array) script += line.string + "\n";
  HeadlessRun replay = runHeadless(work, demo.string(),
                                   {"--max-steps", "20000", "--mute", "--save-dir", (work / "saves").string()}, script);
  EXPECT_EQ(replay.state["reason"].string, last["end"].string == "max-steps" ? "max-steps" : "script-exhausted");
  EXPECT_EQ(replay.state["page"].integer(), last["page"].integer());
  EXPECT_EQ(replay.state["position"].integer(), last["position"].integer());
  EXPECT_EQ(replay.state["steps"].integer(), last["steps"].integer());
}

// A game that saves into slot 1 and loads it again. Its earlier build had
// one more command at the start, so that build's saves resume a few bytes
// off the commands of this one.
const char* const kSaveGame = R"(
page 1
    text "はじまり"
menu:
    $ save
    text "セーブ"
    $
    $ load
    text "ロード"
    $
    ]
save:
    QD 1
    @ menu
load:
    LD 1
    @ menu
)";

TEST(ExploreRunTest, ASaveInTheGameFolderIsNotLoadedByTheRuns) {
  TempDir work;
  std::string earlierSource = kSaveGame;
  earlierSource.insert(earlierSource.find("    text"), "    ! v9, 1\n");
  const std::string earlier = buildGame(work, earlierSource, "earlier");
  // Played without a save folder, the earlier build saves into its game folder.
  HeadlessRun played = runHeadless(work, earlier, {}, "key Enter\n");
  ASSERT_EQ(played.state["reason"].string, "script-exhausted") << played.program.err;
  ASSERT_TRUE(fs::exists(fs::path(earlier) / "ASLEEP.QVK"));
  const std::string game = buildGame(work, kSaveGame);
  fs::copy_file(fs::path(earlier) / "ASLEEP.QVK", fs::path(game) / "ASLEEP.QVK");

  std::vector<std::string> args = {"explore", game, "-o", (work / "report").string(), "--engine", VANTOR_BINARY,
                                   "--max-steps", "20000", "--jobs", "2"};
  ProgramResult result = runProgram(VANTOR_TOOL, args);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("ASLEEP.QVK in the game folder is a save"), std::string::npos) << result.err;
  auto report = parseJson(readFile(work / "report" / "explore.json"));
  ASSERT_TRUE(report);
  EXPECT_EQ((*report)["game"].string, game) << "the report names the game as given";
  // Loading first finds no save, as in a fresh game; saving and then
  // loading resumes this build's own save.
  for (const std::string& kind : findingKinds(*report)) EXPECT_NE(kind, "failing-command");
  bool loadedFirst = false;
  for (const Json& path : (*report)["paths"].array) {
    EXPECT_NE(path["end"].string, "command-failed");
    loadedFirst = loadedFirst || path["choices"][0]["text"].string == "ロード";
  }
  EXPECT_TRUE(loadedFirst);
  EXPECT_TRUE(fs::exists(fs::path(game) / "ASLEEP.QVK")) << "the game folder is left as it was";
}

TEST(ExploreRunTest, OneJobAndFourGiveTheSameReport) {
  TempDir work;
  const std::string game = buildGame(work, kCycleGame);
  exploreGame(work, game, "one", {"--jobs", "1"});
  exploreGame(work, game, "four", {"--jobs", "4"});
  EXPECT_EQ(readFile(work / "four" / "explore.json"), readFile(work / "one" / "explore.json"));
}

TEST(ExploreRunTest, TheReportPageEscapesWhatItShows) {
  TempDir work;
  const std::string game = buildGame(work, kCycleGame, "a<b>&'c\"");
  exploreGame(work, game, "report");
  const std::string html = readFile(work / "report" / "explore.html");
  EXPECT_NE(html.find("a&lt;b&gt;&amp;&#39;c&quot;"), std::string::npos);
  EXPECT_EQ(html.find("a<b>"), std::string::npos);
  EXPECT_NE(html.find("data:image/png;base64,"), std::string::npos) << "screenshots are inline";
  EXPECT_NE(html.find("もういちど"), std::string::npos);
}

}  // namespace
}  // namespace vantor::testing
