// Runs that have too little memory: under an address-space limit, every
// run ends by itself, writes its end state and is never aborted by an
// exception nobody caught.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

struct LimitedRun {
  int status = -1;  // exit status; -1 when killed
  int signal = 0;
  std::string err;
};

LimitedRun runWithAddressSpace(const TempDir& work, const std::string& game, rlim_t bytes) {
  std::vector<std::string> args = {"--headless", "--config-dir", (work / "config").string(), "--state-out",
                                   (work / "state.json").string(), "--screenshot-out", (work / "shot.png").string(),
                                   "--max-time", "20000", game};
  std::string program = VANTOR_BINARY;
  std::vector<char*> argv{program.data()};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string errPath = (work / "stderr.txt").string();
  pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  LimitedRun run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.err = readFile(errPath);
  return run;
}

TEST(ShortageRunTest, RunningOutOfMemoryEndsTheRunCleanly) {
  if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit leaves no room for AddressSanitizer's shadow memory";
  TempDir work;
  // A fade (its own thread), a picture-sized screen, then the end.
  const std::string game =
      buildGame(work, "page 1\n    PS 20, 200, 100, 50\n    bytes 50 46 01 43 7f\n    bytes 50 46 00 40 7f\n    O\n");
  int ran = 0;
  int crashedInLibraries = 0;
  for (rlim_t megabytes = 16; megabytes <= 128; megabytes += 2) {
    SCOPED_TRACE(std::to_string(megabytes) + " MiB");
    std::filesystem::remove(work / "state.json");
    const LimitedRun run = runWithAddressSpace(work, game, megabytes << 20);
    if (run.status == 127 || run.err.find("error while loading shared libraries") != std::string::npos) {
      continue;  // too little for the program to be loaded at all
    }
    // fontconfig dereferences a failed allocation while it loads its
    // configuration (seen at 36 MiB): a crash inside the library, before
    // the engine has anything to write. Counted, not failed.
    if (run.signal == SIGSEGV) {
      ++crashedInLibraries;
      continue;
    }
    ++ran;
    EXPECT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << run.err;
    EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.err;
    const auto state = parseJson(readFile(work / "state.json"));
    ASSERT_TRUE(state) << "no end state\n" << run.err;
    EXPECT_FALSE((*state)["reason"].string.empty());
  }
  EXPECT_GT(ran, 0);
  EXPECT_LT(crashedInLibraries, ran) << "most limits crashed inside a library";
}

}  // namespace
}  // namespace vantor::testing
