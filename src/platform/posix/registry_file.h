// The registry under the current user, kept in `registry.reg` (its text is
// described in registry_format.h). Keys and value names compare ignoring
// ASCII case, as the registry does; the case first used is the one kept.
//
// The file is read once at construction: a missing file is no data; a file
// that is not a regular file (a FIFO, a device, a directory) or is larger
// than kMaxFileBytes gives a warning on stderr, and the run goes on with
// the defaults and never writes to it. Temporary files of an earlier
// writer that was killed are removed. Every change rewrites the file
// atomically, through a temporary file and a rename; writing a value that
// is already there does not. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/config_store.h"
#include "platform/posix/registry_format.h"
#include "platform/text_codec.h"

namespace vantor::platform {

class RegistryFile final : public ConfigStore {
 public:
  static constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024;

  // `directory` is created (with its parents) on the first write. An empty
  // `directory` means no file: values live in memory for this run.
  RegistryFile(std::string directory, TextCodec& codec);

  bool openKey(const std::string& key, bool* existed) override;
  std::optional<uint32_t> readNumber(const std::string& key, const std::string& name) override;
  std::optional<std::string> readString(const std::string& key, const std::string& name) override;
  std::optional<std::vector<uint8_t>> readBytes(const std::string& key, const std::string& name) override;
  bool writeNumber(const std::string& key, const std::string& name, uint32_t value) override;
  bool writeString(const std::string& key, const std::string& name, const std::string& value) override;
  bool writeBytes(const std::string& key, const std::string& name, const std::vector<uint8_t>& value) override;

  // The path of the backing file.
  const std::string& path() const { return path_; }
  // False when the file was refused at start-up (or there is none): changes
  // stay in memory.
  bool writesFile() const { return writesFile_; }

 private:
  void load();
  void removeStaleTemporaries();
  bool save();  // caller holds mutex_
  const RegistryValueData* find(const std::string& key, const std::string& name);
  bool write(const std::string& key, const std::string& name, RegistryValueData value);

  std::string directory_;
  std::string path_;
  TextCodec& codec_;
  bool writesFile_ = false;
  // False after a failed write: the file may lack what memory holds.
  bool saved_ = true;
  std::mutex mutex_;
  RegistryKeys keys_;
};

}  // namespace vantor::platform
