/*
 * Runs a program as a child process and returns its exit status and both output streams, with
 * scratch-directory and whole-file helpers beside it. The child writes to files in a temporary
 * directory, not to pipes, so it cannot block on a full pipe while the parent waits.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vantor::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantor-test.XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards the pattern holds the real directory name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDirectory, std::chrono::milliseconds timeLimit) {
  // Removed again on return, so the outputs must be read before this function ends.
  TempDir io;
  const std::string outPath = (io / "out").string();
  const std::string errPath = (io / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A child that reads its input meets the end of file at once instead of waiting on a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argvStrings;
  argvStrings.push_back(program);
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into argvStrings, which must not change from here until the spawn.
  for (auto& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string previous;
  if (!workingDirectory.empty()) {
    previous = std::filesystem::current_path().string();
    // The child inherits the current directory, so the parent changes its own for the spawn and
    // goes back right after. A relative program path is resolved from the new directory.
    std::filesystem::current_path(workingDirectory);
  }
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  if (!previous.empty()) std::filesystem::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  ProgramResult result;
  if (rc != 0) return result;
  int status = 0;
  // A limit of zero waits without bound. Otherwise the child is polled every 5 ms, and past the
  // deadline it is killed and then waited for, so that no zombie remains.
  if (timeLimit.count() > 0) {
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        result.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  } else {
    ::waitpid(pid, &status, 0);
  }
  // A child ended by a signal, including one killed at the deadline, has no exit code and gets -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

}  // namespace vantor::testing
