// vantor-tool text, run as a program on a game: the catalogue out, a
// translation in, and the translated game played to the same end.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "testkit/game_builder.h"
#include "tests/support/json.h"
#include "tests/support/run_program.h"

namespace vantor::testing {
namespace {

// A loop and a subroutine jump across the texts the translation lengthens;
// the message capture keeps what 'X' prints comparable.
constexpr const char* kGame = R"(
page 1
    B 0x3, 1, 0, 300, 640, 100, 0
    B 0x4, 1, 1, 0, 0, 0, 0
    ! v1, 0
again:
    text "かぞえる"
    ! v1, v1 + 1
    { v1 < 3, out
    \ sub
    @ again
out:
    MS 2, "おわり"
    X 2
    R
    text "さいご"
    O
sub:
    text "サブ"
    R
    \ 0
)";

struct Played {
  std::string trace;  // the letters of the commands in order
  Json state;
};

Played play(const TempDir& work, const std::filesystem::path& game) {
  auto result = runProgram(VANTOR_BINARY, {"--headless", "--trace", "--config-dir", (work / "config").string(),
                                           "--state-out", (work / "state.json").string(), game.string()});
  Played played;
  std::istringstream lines(result.err);
  std::string line;
  const std::regex command("^[0-9]+:[0-9]+ (.+)$");
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, command)) played.trace += match[1].str() + " ";
  }
  if (auto parsed = parseJson(readFile(work / "state.json"))) played.state = *parsed;
  return played;
}

TEST(TextTool, TranslatedGamePlaysTheSameCommandsWithTheNewTexts) {
  TempDir work;
  std::string error;
  ASSERT_TRUE(testkit::writeGameFromAssembly(work / "game", kGame, "game.vsa", error)) << error;

  auto extracted = runProgram(VANTOR_TOOL, {"text", "extract", (work / "game").string(), "-o", (work / "game.po").string()});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  std::string po = readFile(work / "game.po");
  for (auto [from, to] : {std::pair{"msgid \"かぞえる\"\nmsgstr \"\"", "msgid \"かぞえる\"\nmsgstr \"Counting the rounds, one by one\""},
                          std::pair{"msgid \"おわり\"\nmsgstr \"\"", "msgid \"おわり\"\nmsgstr \"The end: \""},
                          std::pair{"msgid \"サブ\"\nmsgstr \"\"", "msgid \"サブ\"\nmsgstr \"S\""}}) {
    const size_t at = po.find(from);
    ASSERT_NE(at, std::string::npos) << po;
    po.replace(at, std::string(from).size(), to);
  }
  writeFile(work / "en.po", po);

  auto check = runProgram(VANTOR_TOOL, {"text", "insert", (work / "game").string(), (work / "en.po").string(), "--check"});
  EXPECT_NE(check.out.find("untranslated 1:"), std::string::npos) << check.out;  // "さいご"
  EXPECT_NE(check.out.find("3 translated, 1 untranslated, 0 fuzzy, 0 too wide"), std::string::npos) << check.out;
  EXPECT_FALSE(std::filesystem::exists(work / "en"));

  auto inserted = runProgram(VANTOR_TOOL, {"text", "insert", (work / "game").string(), (work / "en.po").string(), "-o",
                                           (work / "en").string()});
  ASSERT_EQ(inserted.status, 0) << inserted.err;

  TempDir runOriginal;
  TempDir runTranslated;
  const Played original = play(runOriginal, work / "game");
  const Played translated = play(runTranslated, work / "en");
  ASSERT_FALSE(original.trace.empty());
  EXPECT_EQ(translated.trace, original.trace);
  EXPECT_EQ(translated.state["reason"].string, "command-failed");
  EXPECT_EQ(translated.state["steps"].integer(), original.state["steps"].integer());
  std::string printed;
  for (const Json& run : translated.state["printed_text"].array) printed += run.string + "|";
  EXPECT_NE(printed.find("Ｃｏｕｎｔｉｎｇ"), std::string::npos) << printed;
  EXPECT_NE(printed.find("The　end："), std::string::npos) << printed;  // a string keeps its ASCII
  EXPECT_NE(printed.find("さいご"), std::string::npos) << printed;
}

TEST(TextTool, ExitCodesAndRefusals) {
  TempDir work;
  std::string error;
  ASSERT_TRUE(testkit::writeGameFromAssembly(work / "game", kGame, "game.vsa", error)) << error;
  writeFile(work / "broken.po", "msgid \"a\"\nmsgstr \"b\n");
  const std::string game = (work / "game").string();
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"text"}, 2},
      {{"text", "extract"}, 2},
      {{"text", "extract", (work / "nothing").string()}, 1},
      {{"text", "insert", game, (work / "broken.po").string(), "-o", (work / "out").string()}, 1},
      {{"text", "insert", game, (work / "missing.po").string(), "-o", (work / "out").string()}, 1},
      {{"text", "insert", game, (work / "broken.po").string()}, 2},
      {{"text", "insert", game, (work / "broken.po").string(), "-o", game}, 2},
  };
  for (const Case& c : cases) {
    auto result = runProgram(VANTOR_TOOL, c.args);
    EXPECT_EQ(result.status, c.status) << c.args.back() << "\n" << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(work / "out"));
}

}  // namespace
}  // namespace vantor::testing
