// The registry under the current user: keys holding named values. Key and
// value names are Shift-JIS, as the engine writes them; the backing file
// keeps them as UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantor::platform {

// The engine's own key: the game's full-screen flag, and the window's
// scale and filter beside it.
inline constexpr const char* kEngineConfigKey = "Software\\Quillmark\\Vantor35";

class ConfigStore {
 public:
  virtual ~ConfigStore() = default;
  // Opens `key` (e.g. "Software\\Quillmark\\Vantor35"), creating it when
  // missing. Returns false when it cannot be had; sets `existed` to whether
  // it was there before.
  virtual bool openKey(const std::string& key, bool* existed) = 0;
  virtual std::optional<uint32_t> readNumber(const std::string& key, const std::string& name) = 0;
  virtual std::optional<std::string> readString(const std::string& key, const std::string& name) = 0;
  virtual std::optional<std::vector<uint8_t>> readBytes(const std::string& key, const std::string& name) = 0;
  virtual bool writeNumber(const std::string& key, const std::string& name, uint32_t value) = 0;
  virtual bool writeString(const std::string& key, const std::string& name, const std::string& value) = 0;
  virtual bool writeBytes(const std::string& key, const std::string& name, const std::vector<uint8_t>& value) = 0;
};

}  // namespace vantor::platform
