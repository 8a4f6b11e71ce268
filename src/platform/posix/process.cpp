/*
 * Finds programs, starts them and reports free memory. A bare file name is looked for in the
 * program directory, then in the current one, then along PATH, and the first regular file wins. A
 * started program comes back as a `PosixChild`, whose owner polls it, while a target given to
 * `shellOpen` is handed to xdg-open and reaped by a thread of its own.
 */
#include "platform/posix/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/posix/case_match.h"

// Passed on so that children get this process's environment.
extern char** environ;

namespace vantor::platform {
namespace {

class PosixChild final : public ChildProcess {
 public:
  explicit PosixChild(pid_t pid) : pid_(pid) {}
  bool running() override {
    // Once reaped, the pid may be given to another process, so it is not asked about again.
    if (ended_) return false;
    int status = 0;
    pid_t result;
    do {
      // WNOHANG returns 0 at once while the child still runs. Polling is also what reaps it.
      result = ::waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) return true;
    ended_ = true;  // reaped, or its state cannot be read
    return false;
  }

 private:
  pid_t pid_;
  bool ended_ = false;
};

bool isRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// In a folder of the search path: the name as given, or in lower case (the
// form Linux programs take), without reading the folder's whole listing.
std::optional<std::string> findOnPathEntry(const std::string& directory, const std::string& fileName) {
  const std::string base = directory.empty() ? std::string(".") : directory;
  const std::string folder = base + (base.back() == '/' ? "" : "/");
  // `Tool` is tried as `Tool`, then as `tool`; other spellings are not found here.
  for (const std::string& name : {fileName, foldAsciiCase(fileName)}) {
    if (isRegularFile(folder + name)) return folder + name;
  }
  return std::nullopt;
}

// Unlike the PATH look-up, this accepts any ASCII case, at the price of reading the directory when
// the exact name is missing.
std::optional<std::string> findIn(const std::string& directory, const std::string& fileName) {
  const std::string base = directory.empty() ? std::string(".") : directory;
  auto entry = findEntryIgnoringCase(base, fileName);
  if (!entry) return std::nullopt;
  std::string path = base + (base.back() == '/' ? "" : "/") + *entry;
  if (!isRegularFile(path)) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::string> PosixProcess::findOnSearchPath(const std::string& fileName) {
  if (fileName.empty()) return std::nullopt;
  // A name with a '/' is already a path and is not searched for.
  if (fileName.find('/') != std::string::npos) {
    if (isRegularFile(fileName)) return fileName;
    return std::nullopt;
  }
  if (!programDirectory_.empty()) {
    if (auto found = findIn(programDirectory_, fileName)) return found;
  }
  if (auto found = findIn(".", fileName)) return found;
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  const std::string entries = path;
  size_t start = 0;
  // `<=` keeps an empty last entry: `/usr/bin:` gives `/usr/bin` and then "", which stands for the
  // current directory.
  while (start <= entries.size()) {
    size_t end = entries.find(':', start);
    if (end == std::string::npos) end = entries.size();
    if (auto found = findOnPathEntry(entries.substr(start, end - start), fileName)) return found;
    start = end + 1;
  }
  return std::nullopt;
}

std::unique_ptr<ChildProcess> PosixProcess::start(const std::string& path) {
  if (path.empty()) return nullptr;
  // argv takes writable strings, hence the copy.
  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  pid_t pid;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return nullptr;
  return std::make_unique<PosixChild>(pid);
}

bool PosixProcess::shellOpen(const std::string& target) {
  std::string program = "xdg-open";
  std::string argument = target;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid;
  // True means only that the opener started, not that it could open the target.
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // Nobody waits for the opener; reap it when it ends.
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

std::optional<uint64_t> PosixProcess::availableMemory() {
  // Counts pages free right now: 1000 pages of 4096 bytes give 4096000.
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize <= 0) return std::nullopt;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace vantor::platform
