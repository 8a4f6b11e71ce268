// Bulk access to the screen palette: whole runs of entries as `setColour`
// and `getColour` give them.
#pragma once

#include <cstdint>

#include "graphics/palette_state.h"

namespace vantor::graphics {

class PaletteAccess {
 public:
  explicit PaletteAccess(PaletteState& palette) : palette_(palette) {}

  // Entries start, start + 1, … from `colours` (0x00BBGGRR); the count is
  // cut to 256 − start (0 for a start outside 0 to 255). Returns the count used.
  int setColours(const uint32_t* colours, int count, int start);
  // Fills `colours` with the entries as colour reads give them; same cut.
  int getColours(uint32_t* colours, int count, int start) const;
  void setColourByte(int index, uint32_t value) { palette_.setColour(index & 0xFF, value); }

 private:
  PaletteState& palette_;
};

}  // namespace vantor::graphics
