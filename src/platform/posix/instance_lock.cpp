/*
 * Lets one process at a time hold a named lock, using flock on a file. `acquire` picks the
 * directory, opens the lock file and tries to lock it without waiting. The winner keeps the
 * descriptor open and listens on the socket; a loser asks the holder over that socket to raise its
 * window.
 */
#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vantor::platform {
namespace {

bool isDirectoryAt(const char* path) {
  struct stat info;
  return path && path[0] == '/' && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Our own private directory under the temporary path: made 0700 when
// missing; refused when it is a link, someone else's, or open to others.
std::string privateDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = isDirectoryAt(tmp) ? std::string(tmp) : std::string("/tmp");
  if (base.back() != '/') base += '/';
  const std::string directory = base + "vantor36-" + std::to_string(::getuid());
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info;
  // lstat looks at the link itself, where stat would report on its target.
  if (::lstat(directory.c_str(), &info) != 0) return {};
  // Mode 0750 leaves 0050 under the mask and is refused; 0700 leaves 0.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0) return {};
  return directory;
}

// Without '/' the name cannot lead out of the lock directory.
bool safeName(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                    c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

FileInstanceLock::~FileInstanceLock() {
  // Closing the descriptor releases the lock; the file itself stays.
  if (fd_ >= 0) ::close(fd_);
}

bool FileInstanceLock::acquire(const std::string& name) {
  // A lock already held counts as success, whatever `name` is.
  if (fd_ >= 0) return true;
  if (!safeName(name)) return false;
  std::string directory = directory_;
  if (directory.empty()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    directory = isDirectoryAt(runtime) ? std::string(runtime) : privateDirectory();
  }
  if (directory.empty()) return false;
  const std::string path = directory + (directory.back() == '/' ? "" : "/") + name + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  // 5 is the length of ".lock".
  const std::string socket = path.substr(0, path.size() - 5) + ".sock";
  if (result != 0) {
    ::close(fd);
    asked_ = RaiseChannel::requestRaise(socket);
    return false;
  }
  fd_ = fd;
  // Without the socket later copies only cannot reach us.
  channel_.listen(socket);
  return true;
}

}  // namespace vantor::platform
