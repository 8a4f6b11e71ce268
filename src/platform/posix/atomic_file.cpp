/*
 * Replaces a file by filling and syncing a temporary neighbour before renaming it into place, and
 * creates folders together with their missing parents.
 */
#include "platform/posix/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vantor::platform {

bool writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // `a/cfg` gives `a/.cfg.XXXXXX` and `cfg` gives `./.cfg.XXXXXX`; staying in one directory keeps
  // the rename within one file system.
  std::string temp = directory + (slash == std::string::npos ? "/." : ".") + base + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // mkstemp creates the file with mode 0600; fchmod sets `mode` without applying the umask.
  bool ok = ::fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // close stands first so that it also runs after a failure.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool makeDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  struct stat info;
  // A folder that is there already (each save of the configuration asks
  // again) needs no look at its parents.
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  // Starting at 1 skips a leading '/'; `a/b` makes `a`, then `a/b`.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also what a plain file in the way gives, so the result is checked.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace vantor::platform
