// Files and directories. Paths here are native (UTF-8 on this system);
// names that come from the game are Shift-JIS and go through
// `resolveGameName` first.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::platform {

enum class OpenMode : uint8_t {
  Read,       // existing file, reading
  Write,      // create or truncate, writing
  ReadWrite,  // existing file, reading and writing
  CreateNew,  // a new file, writing; fails when the name exists
  // Reading and writing, as the scenario's own open files are:
  ReadWriteNew,       // a new file; fails when the name exists
  ReadWriteTruncate,  // created, or emptied when it exists
  ReadWriteCreate,    // created when missing, kept as it is otherwise
};

class File {
 public:
  virtual ~File() = default;
  // Reads up to `size` bytes; returns the number read (0 at the end or on error).
  virtual size_t read(void* buffer, size_t size) = 0;
  virtual size_t write(const void* buffer, size_t size) = 0;
  // Absolute position; false when the position is negative or the seek fails.
  virtual bool seek(int64_t offset) = 0;
  virtual int64_t tell() = 0;
  // Size in bytes, or -1.
  virtual int64_t size() = 0;
  virtual bool flush() = 0;
  // Reads up to `size` bytes at `offset`, as a seek there and a read would
  // (the number read; 0 for a negative offset). The position afterwards is
  // unspecified.
  virtual size_t readAt(int64_t offset, void* buffer, size_t size) { return seek(offset) ? read(buffer, size) : 0; }
};

// A file's last write, in local time.
struct FileTime {
  uint16_t year = 0;
  uint16_t month = 0;      // 1..12
  uint16_t day = 0;        // 1..31
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t dayOfWeek = 0;  // 0 = Sunday
  uint16_t milliseconds = 0;
};

class Files {
 public:
  virtual ~Files() = default;
  virtual std::unique_ptr<File> open(const std::string& path, OpenMode mode) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual bool isDirectory(const std::string& path) = 0;
  virtual bool remove(const std::string& path) = 0;
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  virtual bool makeDirectory(const std::string& path) = 0;
  virtual bool removeDirectory(const std::string& path) = 0;
  // Names (not paths) of the entries of a directory, in the order the
  // system gives them; "." and ".." left out.
  virtual std::vector<std::string> list(const std::string& directory) = 0;
  virtual std::string currentDirectory() = 0;
  virtual bool changeDirectory(const std::string& path) = 0;
  // The system's temporary path, ending in '/'.
  virtual std::string tempPath() = 0;
  // A new private (0700) directory under the temporary path whose name
  // begins with `prefix`; empty on failure.
  virtual std::string makePrivateTempDirectory(const std::string& prefix) = 0;
  virtual std::optional<uint64_t> freeSpace(const std::string& path) = 0;
  // Turns a game file name (Shift-JIS, '\' separating directories,
  // relative to the current directory or absolute) into a native path,
  // matching each part case-insensitively against what exists. Parts that
  // match nothing are kept as converted.
  virtual std::string resolveGameName(std::string_view sjisName) = 0;
  // The same, with a relative name looked up under `directory` (a native
  // path) instead of the current directory; an absolute name stays as it is.
  virtual std::string resolveGameNameIn(const std::string& directory, std::string_view sjisName) = 0;
  // The last write of a file, in local time; nullopt when it cannot be had.
  virtual std::optional<FileTime> lastWriteTime(const std::string& path) = 0;
  // Makes the entries of a directory (a rename into it) durable.
  virtual bool syncDirectory(const std::string& directory) = 0;
  // Reads a whole file; nullopt when it cannot be read.
  std::optional<std::vector<uint8_t>> readAll(const std::string& path);
  // Writes a whole file through a temporary file beside it, made durable
  // before it is renamed over `path`, and the rename made durable after:
  // a crash at any moment leaves the old file or the new one. False (and
  // the old file untouched) when any write, the flush or the rename fails.
  bool writeAtomically(const std::string& path, std::string_view bytes);
};

}  // namespace vantor::platform
