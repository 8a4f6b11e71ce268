// The six resource kinds and the volume name tables handed to their sets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::archive {

enum class ResourceKind : uint8_t { Scenario = 0, Picture = 1, Wave = 2, Midi = 3, Data = 4, Save = 5 };
inline constexpr int kKindCount = 6;
inline constexpr int kVolumeCount = 26;      // volumes 1..26, letters 'A'..'Z'
inline constexpr int32_t kEntryLimit = 8192;  // every kind

// 27 Shift-JIS names per kind, indexed by volume number; index 0 stays empty.
using VolumeNameTable = std::array<std::string, kVolumeCount + 1>;
using VolumeNames = std::array<VolumeNameTable, kKindCount>;

struct KindInfo {
  ResourceKind kind;
  std::string_view oneLetterPattern;  // "%cDISK.QRC"
  std::string_view prefixedPattern;   // "%sS%c.QRC"
  std::string_view configName;        // "Scenario"
  std::string_view kindWord;          // "DISK"
  std::string_view extension;         // ".QRC"
  int32_t cacheBudget;                // 0: not cached
  std::string_view tempFolderName;    // "SNR"
};

const KindInfo& kindInfo(ResourceKind kind);

// The letter of volume `volume` (1..26): 'A'..'Z'.
char volumeLetter(int volume);
// Fills a name pattern: "%c" becomes the volume's letter, "%s" the prefix.
std::string formatVolumeName(std::string_view pattern, std::string_view prefix, int volume);

}  // namespace vantor::archive
