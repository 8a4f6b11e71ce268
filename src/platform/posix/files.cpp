/*
 * Implements the file interface on POSIX calls and maps game names to paths that exist on disk.
 * Opening yields a `PosixFile`, which owns the descriptor and does unbuffered reads and writes on
 * it. Game names take a separate route: the codec turns them into UTF-8, `joinGameName` splits and
 * joins them, and `findEntryIgnoringCase` corrects the case of each part where needed. The
 * resolved path is a plain string that the caller then passes to the other methods. In several
 * methods an empty directory stands for the current one.
 */
#include "platform/posix/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/posix/case_match.h"

namespace vantor::platform {
namespace {

// Owns `fd_` from construction and closes it on destruction.
class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  // Repeats short reads until `size` bytes are in; a smaller result means the end of the file or
  // an error, which the count alone does not tell apart.
  size_t read(void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }
  // A result below `size` means that writing stopped early, for instance on a full disk.
  size_t write(const void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }
  bool seek(int64_t offset) override { return offset >= 0 && ::lseek(fd_, offset, SEEK_SET) == offset; }
  // One call where a seek and a read would make two.
  size_t readAt(int64_t offset, void* buffer, size_t size) override {
    if (offset < 0) return 0;
    size_t done = 0;
    while (done < size) {
      // pread leaves the file position alone, so `read` and `tell` are not affected.
      const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }
  int64_t tell() override { return ::lseek(fd_, 0, SEEK_CUR); }
  int64_t size() override {
    struct stat info;
    return ::fstat(fd_, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
  }
  // There is no user-space buffer: flushing makes the data durable.
  bool flush() override { return ::fsync(fd_) == 0; }

 private:
  int fd_;
};

// A game name's parts (either separator) joined with '/' after `base`,
// each part passed through `lookUp(directory, part)` until it finds none;
// "." and ".." are never looked up, and a trailing separator stays.
template <typename LookUp>
std::string joinGameName(const std::string& base, const std::string& native, LookUp lookUp) {
  // What is joined so far is also where the next part is looked up ("" =
  // the current directory).
  std::string result;
  // Room for both strings and one separator, so joining normally needs a single allocation.
  result.reserve(base.size() + native.size() + 1);
  // Turns false at the first part that is not found; nothing below a missing directory can exist,
  // so later parts are taken as given.
  bool searchable = true;
  size_t pos = 0;
  bool first = true;
  // A name starting with a separator is absolute and ignores `base`.
  if (!native.empty() && (native[0] == '/' || native[0] == '\\')) {
    result.push_back('/');
    pos = 1;
  } else if (!base.empty()) {
    result = base;
    first = false;
  }
  std::string part;  // one buffer for every part
  // `<=` allows one more round after a final separator: for `Save\` the second round has an empty
  // part at the end and adds the '/'. Empty parts in the middle are skipped, so `a\\b` with a
  // doubled separator becomes `a/b`.
  while (pos <= native.size()) {
    size_t end = native.find_first_of("\\/", pos);
    if (end == std::string::npos) end = native.size();
    part.assign(native, pos, end - pos);
    pos = end + 1;
    if (part.empty()) {
      if (end == native.size() && !first) result += '/';  // a trailing separator stays
      if (end == native.size()) break;
      continue;
    }
    // `lookUp` gets `part` by reference and may replace it with the spelling on disk.
    if (searchable && part != "." && part != "..") searchable = lookUp(result, part);
    // A base such as `data/` or the root already ends in '/' and gets no second one.
    if (!first && result.back() != '/') result += '/';
    result += part;
    first = false;
  }
  return result;
}

}  // namespace

std::unique_ptr<File> PosixFiles::open(const std::string& path, OpenMode mode) {
  // Programs started later do not inherit the descriptor.
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
    case OpenMode::ReadWriteNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case OpenMode::ReadWriteTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::ReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
  }
  // The umask takes its bits off 0666. With O_EXCL an existing file makes the call fail.
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  struct stat info;
  // A directory can be opened for reading, so the type is checked on the descriptor itself.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd);
}

bool PosixFiles::exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool PosixFiles::isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PosixFiles::remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// An existing file at `to` is replaced.
bool PosixFiles::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Creates one level only, and fails when the path exists.
bool PosixFiles::makeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool PosixFiles::removeDirectory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

// Names come in the order readdir gives, unsorted. An unreadable directory gives the same empty
// list as an empty one.
std::vector<std::string> PosixFiles::list(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

std::string PosixFiles::currentDirectory() {
  std::string buffer(256, '\0');
  // ERANGE means the buffer is too small, so it doubles from 256 to 512 and on; other errors give
  // an empty string.
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  // Cuts the string at the terminator getcwd wrote.
  buffer.resize(buffer.find('\0'));
  return buffer;
}

bool PosixFiles::changeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string PosixFiles::tempPath() {
  const char* env = std::getenv("TMPDIR");
  std::string path = env && env[0] == '/' && isDirectory(env) ? std::string(env) : std::string("/tmp");
  if (path.back() != '/') path += '/';
  return path;
}

std::string PosixFiles::makePrivateTempDirectory(const std::string& prefix) {
  // A '/' would move the new directory out of the temporary path.
  if (prefix.find('/') != std::string::npos) return {};
  std::string templ = tempPath() + prefix + ".XXXXXX";
  if (!::mkdtemp(templ.data())) return {};
  return templ;
}

std::optional<uint64_t> PosixFiles::freeSpace(const std::string& path) {
  struct statvfs info;
  if (::statvfs(path.empty() ? "." : path.c_str(), &info) != 0) return std::nullopt;
  // `f_bavail` counts the blocks open to ordinary users, in units of `f_frsize`, and leaves out
  // those reserved for root.
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string PosixFiles::resolveGameName(std::string_view sjisName) { return resolveGameNameIn({}, sjisName); }

// Gives local time, not UTC.
std::optional<FileTime> PosixFiles::lastWriteTime(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  struct tm local;
  if (!::localtime_r(&info.st_mtim.tv_sec, &local)) return std::nullopt;
  FileTime time;
  // `tm_year` counts from 1900 and `tm_mon` from 0, so 123 and 0 mean January 2023.
  time.year = static_cast<uint16_t>(local.tm_year + 1900);
  time.month = static_cast<uint16_t>(local.tm_mon + 1);
  time.day = static_cast<uint16_t>(local.tm_mday);
  time.hour = static_cast<uint16_t>(local.tm_hour);
  time.minute = static_cast<uint16_t>(local.tm_min);
  time.second = static_cast<uint16_t>(local.tm_sec);
  time.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
  time.milliseconds = static_cast<uint16_t>(info.st_mtim.tv_nsec / 1000000);
  return time;
}

// Syncing a directory makes new, renamed or removed entries durable; syncing a file does not cover
// its name.
bool PosixFiles::syncDirectory(const std::string& directory) {
  const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

std::string PosixFiles::resolveGameNameIn(const std::string& base, std::string_view sjisName) {
  // Bytes with no Unicode form are kept as they are: they can still name
  // a file whose name was copied byte for byte.
  const std::string native = codec_.toUtf8(sjisName, [](std::string& out, uint8_t byte) { out += static_cast<char>(byte); });
  // Most names are spelled as the files are: one look-up of the whole path
  // then stands for one of each part.
  const std::string spelled = joinGameName(base, native, [](const std::string&, std::string&) { return true; });
  struct stat info;
  if (!spelled.empty() && ::lstat(spelled.c_str(), &info) == 0) return spelled;
  // When a part is missing, the found directories keep their spelling on disk and the rest stays
  // as given, so the path can also serve to create a new file.
  return joinGameName(base, native, [](const std::string& directory, std::string& part) {
    if (auto found = findEntryIgnoringCase(directory, part)) {
      part = *found;
      return true;
    }
    return false;
  });
}

}  // namespace vantor::platform
