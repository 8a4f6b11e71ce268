// Files on a POSIX system. Game file names (Shift-JIS, '\' between
// directories) are converted to UTF-8 and matched part by part against the
// directory entries, ignoring ASCII case.
#pragma once

#include "platform/files.h"
#include "platform/text_codec.h"

namespace vantor::platform {

class PosixFiles final : public Files {
 public:
  explicit PosixFiles(TextCodec& codec) : codec_(codec) {}

  std::unique_ptr<File> open(const std::string& path, OpenMode mode) override;
  bool exists(const std::string& path) override;
  bool isDirectory(const std::string& path) override;
  bool remove(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool makeDirectory(const std::string& path) override;
  bool removeDirectory(const std::string& path) override;
  std::vector<std::string> list(const std::string& directory) override;
  std::string currentDirectory() override;
  bool changeDirectory(const std::string& path) override;
  // $TMPDIR when set to an absolute path, else /tmp; ends in '/'.
  std::string tempPath() override;
  // mkdtemp of `prefix` + ".XXXXXX" (mode 0700) under tempPath().
  std::string makePrivateTempDirectory(const std::string& prefix) override;
  std::optional<uint64_t> freeSpace(const std::string& path) override;
  std::string resolveGameName(std::string_view sjisName) override;
  std::string resolveGameNameIn(const std::string& directory, std::string_view sjisName) override;
  std::optional<FileTime> lastWriteTime(const std::string& path) override;
  bool syncDirectory(const std::string& directory) override;

 private:
  TextCodec& codec_;
};

}  // namespace vantor::platform
