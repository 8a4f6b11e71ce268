// The engine's persistent settings in the configuration store.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "archive/resource_kind.h"
#include "platform/config_store.h"

namespace vantor::archive {

inline constexpr const char* kEngineKey = platform::kEngineConfigKey;
inline constexpr const char* kMixerKey = "Software\\Quillmark\\Vantor35\\Mixer";
inline constexpr const char* kNetworkKey = "Software\\Quillmark\\Vantor35\\Network";
// Parent of the keys named by the configuration switch.
inline constexpr const char* kGameKeyParent = "Software\\Quillmark\\";
// "ﾌﾙｽｸﾘｰﾝ" in half-width katakana.
inline constexpr const char* kFullScreenValue = "\xcc\xd9\xbd\xb8\xd8\xb0\xdd";
inline constexpr const char* kMixerValues[3] = {"LINE", "AUX", "MIC"};
inline constexpr const char* kNetworkAddressValue = "IPAddress";
// A volume name is read into a buffer of this many bytes, its end included.
inline constexpr size_t kVolumeNameBuffer = 512;

class Configuration {
 public:
  explicit Configuration(platform::ConfigStore& store) : store_(store) {}

  // nullopt when the value is missing or unreadable; else whether it is 1.
  std::optional<bool> readFullScreenFlag();
  bool writeFullScreenFlag(bool fullScreen);
  // Fills names 1..26 of every kind from "Software\Quillmark\" + keyName.
  void readVolumeNames(const std::string& keyName, VolumeNames& names);
  // "LINE", "AUX", "MIC": 0 none, 1 CD, 2 MIDI; above 2 reads as 0.
  std::array<uint32_t, 3> readMixerRouting();
  void writeMixerRouting(const std::array<uint32_t, 3>& routing);
  // Only when the Network key existed before this call.
  std::optional<std::array<uint8_t, 4>> readNetworkAddress();
  void writeNetworkAddress(const std::array<uint8_t, 4>& address);

 private:
  platform::ConfigStore& store_;
};

}  // namespace vantor::archive
