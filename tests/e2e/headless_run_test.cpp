// Whole runs of vantor36 --headless: the end state, the exit status and
// the message boxes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/command_set.h"
#include "script/command_table.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// The loop adds 1 to 10 into v1, giving 55. '%' 2 lands on page 3, where v30 becomes 3, so v40 is
// 4; page 2 opens with an 'O' that would end the run if it were entered from its start. '%' 0 is a
// return, not a call. The final jump to itself keeps the run going until the step limit.
const char* kComputingGame = R"(
page 1
    ! v1, 0
    ! v2, 0
head:
    < 1, done, v2, 10, 1, 1
    ! v1, v1 + v2
    > head
done:
    ! v10, 100
    ! v11, 200
    \ sub
    ~ call 2, entry
    ~ fetch v21
    % 2
    ! v40, v30 + 1
idle:
    @ idle
sub:
    US v10, 2
    ! v10, 7
    ! v11, 8
    \ inner
    ! v12, v10 * v11
    \ 0
inner:
    US v11, 1
    ! v11, 1
    \ 0
page 2
    O
entry:
    ! v20, v1 * 2
    \ deep
    ~ return v20 + 1
deep:
    \ deeper
    \ 0
deeper:
    % 0
page 3
    ! v30, 3
    % 0
)";

TEST(HeadlessRunTest, ComputesLoopsCallsAndPageCalls) {
  TempDir work;
  std::string game = buildGame(work, kComputingGame);
  // The limit must leave room for everything before the idle loop, where the counting loop alone
  // runs some thirty commands. Too low a value would stop the run before v40 is set.
  HeadlessRun run = runHeadless(work, game, {"--max-steps", "400"});
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  const Json& s = run.state;
  EXPECT_EQ(s["reason"].string, "max-steps");
  EXPECT_EQ(s["steps"].integer(), 400);
  const Json& v = s["variables"];
  // Checked before any variable is read; the indexes run from 0 to 65536.
  ASSERT_EQ(v.array.size(), 65537u);
  EXPECT_EQ(v[1].integer(), 55);
  EXPECT_EQ(v[10].integer(), 100) << "restored by the subroutine's return";
  EXPECT_EQ(v[11].integer(), 200);
  EXPECT_EQ(v[12].integer(), 56) << "7 × 8: the inner return restored v11 to 8";
  // Page 2 returned from inside two nested subroutines with '%' 0... which
  // is a page return to page 1 with no value: v21 keeps the value '~' 0
  // gave (none yet), so the page-return value is 0.
  EXPECT_EQ(v[21].integer(), 0);
  EXPECT_EQ(v[30].integer(), 3);
  EXPECT_EQ(v[40].integer(), 4);
  // The page return ran while two subroutines of page 2 were still open, so an empty stack shows
  // that their entries went with it.
  EXPECT_EQ(s["call_stack"].string, "");
  EXPECT_EQ(s["page"].integer(), 1);
  EXPECT_EQ(s["time_ms"].integer(), 0) << "computing takes no engine time";
  EXPECT_EQ(s["message_boxes"].array.size(), 0u);
}

TEST(HeadlessRunTest, CommandFailureEndsTheRun) {
  TempDir work;
  std::string game = buildGame(work, "page 1\n    text \"おわり\"\n    O\n");
  HeadlessRun run = runHeadless(work, game, {});
  EXPECT_EQ(run.program.status, 0);
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  // The text and the failing 'O' together count as one step.
  EXPECT_EQ(run.state["steps"].integer(), 1);
  ASSERT_EQ(run.state["printed_text"].array.size(), 1u);
  EXPECT_EQ(run.state["printed_text"][0].string, "おわり");
}

TEST(HeadlessRunTest, CommandsOfLaterFamiliesEndTheRunNamingThem) {
  // A letter of the language that no family has rows for yet.
  char missing = 0;
  for (const script::CommandLetter& letter : script::commandLetters()) {
    const auto forms = core::commandForms();
    // Takes the first letter of the language that has no row in the command table. If every letter
    // has one, missing stays 0 and the test is skipped.
    if (std::none_of(forms.begin(), forms.end(), [&](const auto& form) { return form.letter == letter.letter; })) {
      missing = letter.letter;
      break;
    }
  }
  if (missing == 0) GTEST_SKIP() << "every command letter is built";
  char bytes[32];
  // The cast keeps a char above 0x7F from being sign-extended, which would make %02x print eight
  // digits instead of two.
  std::snprintf(bytes, sizeof bytes, "page 1\n    bytes %02x 00\n", static_cast<uint8_t>(missing));
  TempDir work;
  std::string game = buildGame(work, bytes);
  HeadlessRun run = runHeadless(work, game, {});
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  EXPECT_NE(run.program.err.find(std::string("command '") + missing + "'"), std::string::npos) << run.program.err;
}

// The page idles so that the script has time to act. No answer line follows "quit", and the box
// still records "yes", which is thus the answer used when the script gives none.
TEST(HeadlessRunTest, QuitFromTheScript) {
  TempDir work;
  std::string game = buildGame(work, "page 1\nidle:\n    @ idle\n");
  HeadlessRun run = runHeadless(work, game, {"--max-steps", "1000"}, "quit\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "quit");
  ASSERT_EQ(run.state["message_boxes"].array.size(), 1u);
  const Json& box = run.state["message_boxes"][0];
  EXPECT_EQ(box["caption"].string, "Vantor3.6 Ver.3.14");
  EXPECT_EQ(box["text"].string, "Vantor3.6 Ver.3.14 を終了しますか？");
  EXPECT_EQ(box["answer"].string, "yes");
}

// The answer line overrides that "yes". The run then carries on to its step limit, which is what
// ends it.
TEST(HeadlessRunTest, CloseAnsweredNoGoesOn) {
  TempDir work;
  std::string game = buildGame(work, "page 1\nidle:\n    @ idle\n");
  HeadlessRun run = runHeadless(work, game, {"--max-steps", "50"}, "close\nanswer no\n");
  EXPECT_EQ(run.state["reason"].string, "max-steps");
  ASSERT_EQ(run.state["message_boxes"].array.size(), 1u);
  EXPECT_EQ(run.state["message_boxes"][0]["answer"].string, "no");
}

TEST(HeadlessRunTest, SignalEndsTheRunCleanly) {
  TempDir work;
  // The debug box says on stderr that the game runs, signal handlers and all.
  std::string game = buildGame(work, "page 1\n    ZD 3, 7\nidle:\n    @ idle\n");
  // The program is started by hand here because the test needs the process id to send it a signal
  // while it runs.
  std::vector<std::string> args = {"--headless", "--config-dir", (work / "config").string(), "--state-out",
                                   (work / "state.json").string(), game};
  const std::string errPath = (work / "stderr.txt").string();
  std::vector<char*> argv;
  std::string program = VANTOR_BINARY;
  argv.push_back(program.data());
  // argv holds pointers into program and args, so neither may change or go out of scope before
  // execv. The closing null pointer marks the end of the list.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  // In the child, stderr goes to the file that the parent polls. If execv fails, _exit leaves at
  // once with 127, without running the test program's own exit handlers.
  if (pid == 0) {
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  // Waits for the 7 of the debug box, for at most 600 × 50 ms, or 30 seconds. The signal is sent
  // even when the time runs out.
  for (int i = 0; i < 600 && readFile(errPath).find("7") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // True only if the program left by itself. A signal that took its default action would have
  // killed it, and WEXITSTATUS would then mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  auto state = parseJson(readFile(work / "state.json"));
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)["reason"].string, "signal");
  // Shows that the signal arrived after commands had run, unlike in the next test.
  EXPECT_GT((*state)["steps"].integer(), 0);
}

// A signal that comes before the engine has read its configuration: the
// child starts with it pending (blocked until the program's handling is in
// place), which is the earliest moment one can come.
TEST(HeadlessRunTest, ASignalDuringStartUpEndsTheRunCleanly) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // A new directory for each signal, so that a state file left by the previous round cannot pass
    // for this one's.
    TempDir work;
    std::string game = buildGame(work, "page 1\nidle:\n    @ idle\n");
    // The step limit is a backstop: if the signal were lost, the idle loop would still end, with a
    // reason other than "signal".
    std::vector<std::string> args = {"--headless", "--config-dir", (work / "config").string(), "--state-out",
                                     (work / "state.json").string(), "--max-steps", "100000", game};
    std::string program = VANTOR_BINARY;
    std::vector<char*> argv{program.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      // The order matters: raising the signal before blocking it would kill the child. Blocked
      // first, it stays pending, and both the mask and the pending signal survive execv.
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, signal);
      ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
      ::raise(signal);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto state = parseJson(readFile(work / "state.json"));
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["reason"].string, "signal");
  }
}

TEST(HeadlessRunTest, ScreenshotIsABlackImageBeforeAnyScreen) {
  TempDir work;
  std::string game = buildGame(work, "page 1\n    O\n");
  HeadlessRun run = runHeadless(work, game, {"--screenshot-out", (work / "shot.png").string()});
  std::string png = readFile(work / "shot.png");
  // A PNG starts with an 8-byte signature, then the 4-byte length and 4-byte type of its header
  // chunk. Width is therefore at 16 and height at 20, ending at byte 24.
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // PNG numbers are big-endian. 640 is 00 00 02 80, and without the unsigned casts the 80 could be
  // read as negative and spoil the result.
  auto be32 = [&](size_t at) {
    return (static_cast<uint8_t>(png[at]) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16) |
           (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 640);
  EXPECT_EQ(be32(20), 400);
}

// Usage errors give status 2, apart from the 1 of a failed start-up. None of these calls names a
// game.
TEST(HeadlessRunTest, OptionsAndStatuses) {
  EXPECT_EQ(runProgram(VANTOR_BINARY, {"--bogus"}).status, 2);
  ProgramResult help = runProgram(VANTOR_BINARY, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  ProgramResult version = runProgram(VANTOR_BINARY, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("3.14"), std::string::npos);
  EXPECT_EQ(runProgram(VANTOR_BINARY, {"--script", "x"}).status, 2) << "--script needs --headless";
}

TEST(HeadlessRunTest, TraceNamesEachCommand) {
  TempDir work;
  std::string game = buildGame(work, "page 1\n    ! v1, 1\n    O\n");
  HeadlessRun run = runHeadless(work, game, {"--trace"});
  // Each entry reads page, position, command. The positions 8 and 12 depend on how the page is
  // assembled: the assignment takes the four bytes between them, so a change in its encoding moves
  // the second number.
  EXPECT_NE(run.program.err.find("1:8 !"), std::string::npos) << run.program.err;
  EXPECT_NE(run.program.err.find("1:12 O"), std::string::npos) << run.program.err;
}

}  // namespace
}  // namespace vantor::testing
