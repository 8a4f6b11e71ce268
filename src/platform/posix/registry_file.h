// The registry under the current user, kept in a REGEDIT4-style text file
// `registry.reg`:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Quillmark\Vantor35]
//   "name"=dword:00000001
//   "name"="text with \\ and \" escaped"
//   "name"=hex:7f,00,00,01
//
// Key names, value names and strings are Shift-JIS inside the engine and
// UTF-8 in the file. A name or string whose bytes have no UTF-8 form is
// kept losslessly in escaped form: inside the quotes, such bytes are
// written as \xHH (and a literal backslash as \\), so every byte survives a
// round trip. Keys and value names compare ignoring ASCII case, as the
// registry does; the case first used is the one kept.
//
// The file is read once at construction (missing or unreadable: no data;
// lines that do not parse are skipped) and rewritten atomically, through a
// temporary file and a rename, at every change. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/config_store.h"
#include "platform/text_codec.h"

namespace vantor::platform {

class RegistryFile final : public ConfigStore {
 public:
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

 private:
  using Value = std::variant<uint32_t, std::string, std::vector<uint8_t>>;
  struct NamedValue {
    std::string name;  // Shift-JIS, as first written
    Value value;
  };
  struct Key {
    std::string name;  // Shift-JIS, relative to HKEY_CURRENT_USER
    std::map<std::string, NamedValue> values;  // by folded name
  };

  void load();
  bool save();  // caller holds mutex_
  const Value* find(const std::string& key, const std::string& name);
  bool write(const std::string& key, const std::string& name, Value value);

  std::string directory_;
  std::string path_;
  TextCodec& codec_;
  std::mutex mutex_;
  std::map<std::string, Key> keys_;  // by folded key name
};

}  // namespace vantor::platform
