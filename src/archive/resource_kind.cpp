/*
 * Holds the fixed name patterns and settings of each resource kind and builds volume file names
 * from them. kindInfo picks a row, and formatVolumeName fills one of its patterns.
 */
#include "archive/resource_kind.h"

namespace vantor::archive {
namespace {

// One row per kind, in the fixed order of the name tables.
constexpr KindInfo kKinds[kKindCount] = {
    {ResourceKind::Scenario, "%cDISK.QRC", "%sS%c.QRC", "Scenario", "DISK", ".QRC", 1048576, "SNR"},
    {ResourceKind::Picture, "%cCG.QRC", "%sG%c.QRC", "Graphic", "CG", ".QRC", 4194304, "CG"},
    {ResourceKind::Wave, "%cWAVE.QRC", "%sW%c.QRC", "Wave", "WAVE", ".QRC", 1048576, "Wave"},
    {ResourceKind::Midi, "%cMIDI.QRC", "%sM%c.QRC", "Midi", "MIDI", ".QRC", 0, "MIDIStream"},
    {ResourceKind::Data, "%cDATA.QRC", "%sD%c.QRC", "Data", "DATA", ".QRC", 0, "DATA"},
    {ResourceKind::Save, "%cSLEEP.QVK", "%sS%c.QVK", "Save", "SLEEP", ".QVK", 0, ""},
};

}  // namespace

// The enum value is the row index, so rows and enum must keep the same order. A value out of range
// gives the Scenario row.
const KindInfo& kindInfo(ResourceKind kind) {
  const auto index = static_cast<size_t>(kind);
  return kKinds[index < static_cast<size_t>(kKindCount) ? index : 0];
}

char volumeLetter(int volume) { return static_cast<char>('A' + volume - 1); }

// "%sG%c.QRC" with prefix "AB" and volume 3 gives "ABGC.QRC". After any other "%x" only the x is
// kept, and a lone '%' at the end is copied.
std::string formatVolumeName(std::string_view pattern, std::string_view prefix, int volume) {
  std::string name;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      const char field = pattern[++i];
      if (field == 'c') name += volumeLetter(volume);
      else if (field == 's') name += prefix;
      else name += field;
      continue;
    }
    name += pattern[i];
  }
  return name;
}

}  // namespace vantor::archive
