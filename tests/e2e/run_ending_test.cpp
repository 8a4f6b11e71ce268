// What a headless run tells about where it ended: the selection menu it
// waits in, the kind of wait the script left unanswered, a digest of the
// game's variables, the commands that ran (--coverage-out), and the waits
// it answered by itself (--answer-waits).
#include <algorithm>

#include "testkit/scenario_disassembler.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// A key wait, a menu of two items, then a text and a number dialog.
const char* const kGame = R"(
page 1
    text "はじまり"
    IK 0
    $ first
    text "はじめから"
    $
    $ second
    text "つづきから"
    $
    ]
first:
    ! v1, 1
    @ ask
second:
    ! v1, 2
ask:
    MS 3, "ななし"
    MI 3, 6, "なまえ"
    NI v2, 5, 1, 9
    O
)";

// Offset of the first command `letter` in page 1 of `source`.
int64_t commandOffset(const std::string& source, char letter) {
  // The source is assembled and listed anew on each call, so an expected position follows edits to
  // the game text without numbers written into the tests. The first match wins: a letter that
  // occurs twice in page 1, like '!' or 'M' in kGame, gives the earlier place only.
  for (const auto& line : testkit::listScenario(testkit::assembleOrThrow(source))) {
    if (line.kind == testkit::ListingLine::Kind::Command && line.page == 1 && line.letter == letter) {
      return static_cast<int64_t>(line.offset);
    }
  }
  // No command of that letter in page 1. No real offset is negative, so the result matches no
  // position; a check that a command did not run needs a letter that does occur in the game.
  return -1;
}

// Each script answers one wait more than the one before. Down and Enter pick the second item,
// which sets v1 to 2 and falls through to ask without a jump, so the text dialog comes next and
// the number dialog after it.
TEST(RunEndingTest, TheWaitTheScriptLeftUnansweredIsNamed) {
  TempDir work;
  const std::string game = buildGame(work, kGame);
  const struct {
    const char* script;
    const char* waitingFor;
  } cases[] = {
      {"# nothing\n", "key"},
      {"key Enter\n", "menu"},
      {"key Enter\nkey Down\nkey Enter\n", "text"},
      {"key Enter\nkey Down\nkey Enter\ntext abc\n", "number"},
  };
  for (const auto& c : cases) {
    // The time limit is far above what the game needs, so it is the used-up script that ends the
    // run.
    HeadlessRun run = runHeadless(work, game, {"--max-time", "600000"}, c.script);
    ASSERT_EQ(run.program.status, 0) << run.program.err;
    EXPECT_EQ(run.state["reason"].string, "script-exhausted") << c.script;
    EXPECT_EQ(run.state["waiting_for"].string, c.waitingFor) << c.script;
    // Comparing two truth values checks both ways: "menu" has to be there in the menu case and
    // absent in the three others.
    EXPECT_EQ(run.state.has("menu"), std::string(c.waitingFor) == "menu") << c.script;
  }
}

TEST(RunEndingTest, AMenuIsNamedWithItsItemsAndPlace) {
  TempDir work;
  const std::string game = buildGame(work, kGame);
  HeadlessRun run = runHeadless(work, game, {"--max-time", "600000"}, "key Enter\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  const Json& menu = run.state["menu"];
  ASSERT_EQ(menu["items"].array.size(), 2u);
  EXPECT_EQ(menu["items"][0].string, "はじめから");
  EXPECT_EQ(menu["items"][1].string, "つづきから");
  EXPECT_EQ(menu["chosen_by"].string, "keys");
  EXPECT_EQ(menu["page"].integer(), 1);
  // The place of a menu is that of the ']' closing its item list, not of the first '$'.
  EXPECT_EQ(menu["position"].integer(), commandOffset(kGame, ']'));

  // A menu the player answered is no longer where the run ended, nor is
  // one when the run ends otherwise.
  HeadlessRun chosen = runHeadless(work, game, {"--max-time", "600000"}, "key Enter\nkey Enter\n");
  EXPECT_FALSE(chosen.state.has("menu"));
  EXPECT_EQ(chosen.state["waiting_for"].string, "text");
  // One line for each of the four waits: the key, the menu, the text and the number. Nothing is
  // left to wait for, so the game runs on to O.
  HeadlessRun ended = runHeadless(work, game, {"--max-time", "600000"}, "key Enter\nkey Enter\ntext a\nnumber 3\n");
  EXPECT_EQ(ended.state["reason"].string, "command-failed") << "the final O";
  EXPECT_FALSE(ended.state.has("menu"));
  EXPECT_FALSE(ended.state.has("waiting_for")) << "only a used-up script leaves a wait unanswered";
}

// The entries have the form of script lines, in the order they were given, so they can be compared
// with what a player's script would hold.
std::vector<std::string> answeredLines(const Json& state) {
  std::vector<std::string> lines;
  for (const Json& line : state["answered"].array) lines.push_back(line.string);
  return lines;
}

TEST(RunEndingTest, WaitsAreAnsweredWhereTheScriptEndsUntilAMenu) {
  TempDir work;
  const std::string game = buildGame(work, kGame);
  // The 10 is an upper bound on the answers, which start where the script has run out.
  const std::vector<std::string> answering = {"--max-time", "600000", "--answer-waits", "10"};
  HeadlessRun toMenu = runHeadless(work, game, answering, "# nothing\n");
  ASSERT_EQ(toMenu.program.status, 0) << toMenu.program.err;
  // One answer of ten was used: a menu is a choice the run does not make by itself, so it stops
  // there with nine left.
  EXPECT_EQ(toMenu.state["waiting_for"].string, "menu");
  EXPECT_EQ(answeredLines(toMenu.state), (std::vector<std::string>{"key Enter"}));

  // The answers played as a script of their own lead to the same state at
  // the same moment.
  HeadlessRun replayed = runHeadless(work, game, {"--max-time", "600000"}, "key Enter\n");
  // The step count and the clock are compared as well as the variables: an answer given later than
  // a scripted key would show in the time even with equal variables.
  EXPECT_EQ(replayed.state["variables_digest"].string, toMenu.state["variables_digest"].string);
  EXPECT_EQ(replayed.state["steps"].integer(), toMenu.state["steps"].integer());
  EXPECT_EQ(replayed.state["time_ms"].integer(), toMenu.state["time_ms"].integer());
  EXPECT_FALSE(replayed.state.has("answered")) << "only a run asked to answer lists answers";

  // The script itself has to get past the menu, as no answer is given there; only the two dialogs
  // are left to the options.
  std::vector<std::string> dialogs = answering;
  dialogs.insert(dialogs.end(), {"--answer-text", "a \"b\"", "--answer-number", "7"});
  HeadlessRun ended = runHeadless(work, game, dialogs, "key Enter\nkey Enter\n");
  EXPECT_EQ(ended.state["reason"].string, "command-failed") << "the final O";
  // The text comes back quoted and with its inner quotes escaped: the option's a "b" is listed as
  // text "a \"b\"".
  EXPECT_EQ(answeredLines(ended.state), (std::vector<std::string>{"text \"a \\\"b\\\"\"", "number 7"}));
  // v2 is the variable the NI command names, so the 7 shows that the answer reached the game and
  // not just the list.
  EXPECT_EQ(ended.state["variables"][2].integer(), 7);

  // The last answer allowed: the run ends where the next one was needed.
  HeadlessRun oneAnswer =
      runHeadless(work, game, {"--max-time", "600000", "--answer-waits", "1"}, "key Enter\nkey Enter\n");
  // The script ends at the text dialog, which takes the single answer; the number dialog after it
  // stays open.
  EXPECT_EQ(oneAnswer.state["waiting_for"].string, "number");
  EXPECT_EQ(answeredLines(oneAnswer.state).size(), 1u);
}

TEST(RunEndingTest, AKeyWaitAnsweredOftenGetsTheLeaveKey) {
  TempDir work;
  const std::string game = buildGame(work, R"(
page 1
again:
    IK 0
    @ again
)");
  HeadlessRun run = runHeadless(work, game,
                                {"--max-time", "600000", "--answer-waits", "5", "--answer-key-repeats", "2",
                                 "--answer-leave-key", "Space"},
                                "# nothing\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  // The game waits for a key at the same place forever. With two repeats allowed, the first two
  // answers are Enter and the remaining three of the five are the leave key.
  EXPECT_EQ(answeredLines(run.state),
            (std::vector<std::string>{"key Enter", "key Enter", "key Space", "key Space", "key Space"}));
  // The bound counts both keys together: after 2 + 3 answers the sixth wait is left open.
  EXPECT_EQ(run.state["waiting_for"].string, "key");

  // A key name that does not exist is refused with status 2, and the message repeats the option
  // with its value.
  HeadlessRun bad = runHeadless(work, game, {"--answer-waits", "5", "--answer-leave-key", "NoSuchKey"}, "");
  EXPECT_EQ(bad.program.status, 2);
  EXPECT_NE(bad.program.err.find("--answer-leave-key NoSuchKey"), std::string::npos) << bad.program.err;
}

TEST(RunEndingTest, TheDigestFollowsTheVariables) {
  TempDir work;
  const std::string game = buildGame(work, kGame);
  // Each script stops at a different wait or with different choices made, and the digest is taken
  // from the variables as they stand there. Its length is checked on every call.
  auto digestAfter = [&](const char* script) {
    HeadlessRun run = runHeadless(work, game, {"--max-time", "600000"}, script);
    EXPECT_EQ(run.state["variables_digest"].string.size(), 16u) << script;
    return run.state["variables_digest"].string;
  };
  const std::string first = digestAfter("key Enter\nkey Enter\n");
  EXPECT_EQ(first, digestAfter("key Enter\nkey Enter\n")) << "a headless run is repeatable";
  // Down moves to the second item, so v1 is 2 here and 1 in the first run; both wait in the text
  // dialog.
  EXPECT_NE(first, digestAfter("key Enter\nkey Down\nkey Enter\n")) << "v1 differs";
  // v1 is 1 in both runs; the typed text replaces the one MS put into string 3, so the digest has
  // to cover strings too.
  EXPECT_NE(first, digestAfter("key Enter\nkey Enter\ntext abc\n")) << "string 3 differs";
}

TEST(RunEndingTest, CoverageListsTheCommandsThatRan) {
  TempDir work;
  const std::string game = buildGame(work, kGame);
  const std::string coverageFile = (work / "coverage.json").string();
  HeadlessRun run = runHeadless(work, game, {"--max-time", "600000", "--coverage-out", coverageFile},
                                "key Enter\nkey Down\nkey Enter\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  auto coverage = parseJson(readFile(coverageFile));
  ASSERT_TRUE(coverage);
  // The file maps a page number to the offsets that ran in it; the game has one page, so there is
  // one key.
  ASSERT_EQ(coverage->object.size(), 1u);
  std::vector<long long> positions;
  for (const Json& at : (*coverage)["1"].array) positions.push_back(at.integer());
  ASSERT_FALSE(positions.empty());
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  // Exactly one entry is asked for, so a command listed twice fails the check just as a missing
  // one does.
  auto ran = [&](char letter) {
    return std::count(positions.begin(), positions.end(), commandOffset(kGame, letter)) == 1;
  };
  EXPECT_TRUE(ran('I')) << "the key wait";
  EXPECT_TRUE(ran(']'));
  EXPECT_FALSE(ran('@')) << "only the first item jumps to ask";
  EXPECT_FALSE(ran('N')) << "the run ended in the text dialog";
}

TEST(RunEndingTest, RunsPastTheLineEndAreNamed) {
  TempDir work;
  // The message window is 400 pixels wide at 16 pixels a character: 25
  // full-width characters fit a line, 30 do not.
  const std::string game = buildGame(work, R"(
page 1
    text "あいうえおかきくけこさしすせそ"
    R
    text "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"
    R
    text "あいうえお"
    O
)");
  HeadlessRun run = runHeadless(work, game, {"--max-time", "600000"}, "# nothing\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  const Json& overflows = run.state["text_overflows"];
  ASSERT_EQ(overflows.array.size(), 1u);
  // Runs are counted from 0: the 15 characters of the first text and the 5 of the last fit, and
  // only the middle one is reported.
  EXPECT_EQ(overflows[0]["run"].integer(), 1);
  // The left edge at 100 plus the 400 pixels of the window.
  EXPECT_EQ(overflows[0]["limit"].integer(), 500);
  // Where the text would end if it went on in one line: 100 + 480 = 580, which is 80 past the
  // limit.
  EXPECT_EQ(overflows[0]["right"].integer(), 100 + 30 * 16);
}

}  // namespace
}  // namespace vantor::testing
