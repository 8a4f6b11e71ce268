// The engine's persistent settings in the configuration store.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "archive/resource_kind.h"
#include "platform/config_store.h"

namespace vantor::archive {

inline constexpr const char* kEngineKey = "Software\\Quillmark\\Vantor35";
inline constexpr const char* kMixerKey = "Software\\Quillmark\\Vantor35\\Mixer";
inline constexpr const char* kNetworkKey = "Software\\Quillmark\\Vantor35\\Network";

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
