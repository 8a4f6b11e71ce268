// Settings of one run that come from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantor::core {

enum class Variant : uint8_t { V314, V314a };

#ifndef VANTOR_DEFAULT_VARIANT
#define VANTOR_DEFAULT_VARIANT "3.14"
#endif

inline Variant defaultVariant() {
  return std::string_view(VANTOR_DEFAULT_VARIANT) == "3.14a" ? Variant::V314a : Variant::V314;
}

struct EngineSettings {
  Variant variant = defaultVariant();
  bool trace = false;          // every command with page:position on stderr
  bool coverage = false;       // keep every dispatched command's position (--coverage-out)
  std::string saveDirectory;   // empty: the game directory
  std::string soundFont;
  double midiGain = 1.0;
  bool mute = false;
  bool volumeWindow = false;   // the volume window opens with the game window
  // How the run starts: full-screen or framed whatever the stored setting
  // says; unset, the stored setting decides.
  std::optional<bool> fullScreen;
};

}  // namespace vantor::core
