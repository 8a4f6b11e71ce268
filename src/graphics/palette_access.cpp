/*
 * Moves runs of colours between a caller's array and the palette, first cutting each run to the
 * entries that exist: start 250 with count 10 uses 6.
 */
#include "graphics/palette_access.h"

#include <algorithm>

namespace vantor::graphics {
namespace {

int usableCount(int count, int start) {
  if (start < 0 || start >= PaletteState::kEntries || count <= 0) return 0;
  return std::min(count, PaletteState::kEntries - start);
}

}  // namespace

int PaletteAccess::setColours(const uint32_t* colours, int count, int start) {
  int used = colours == nullptr ? 0 : usableCount(count, start);
  // An empty run is held back because setColours would still mark the palette pending.
  if (used > 0) palette_.setColours(colours, used, start);
  return used;
}

int PaletteAccess::getColours(uint32_t* colours, int count, int start) const {
  int used = colours == nullptr ? 0 : usableCount(count, start);
  for (int i = 0; i < used; ++i) colours[i] = palette_.getColour(start + i);
  return used;
}

}  // namespace vantor::graphics
