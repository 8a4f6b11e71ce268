/*
 * Keeps a surface's colours in two parallel forms, logical entries and a colour table, each with a
 * back copy. initPalette fills the live pair once from shared start tables; setColour, setRGB and
 * setColours all end in storeRGB, which skips protected entries and writes the live or the back
 * pair according to back mode. saveToBack and restoreFromBack copy whole pairs across. storeRGB
 * and protectedEntry take no lock themselves and rely on their caller holding it.
 */
#include "graphics/palette_state.h"

#include <algorithm>
#include <array>

namespace vantor::graphics {
namespace {

// The twenty static colours of the system palette, 0x00BBGGRR.
constexpr uint32_t kStaticLowColours[10] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
};
constexpr uint32_t kStaticHighColours[10] = {
    0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// 0x00BBGGRR <-> the table's 0x00RRGGBB (bytes blue, green, red, 0).
constexpr uint32_t swapRedBlue(uint32_t value) {
  // The swap is its own inverse, so it serves both directions: 0xF0CAA6 becomes 0xA6CAF0, and
  // swapping again brings it back.
  return (value & 0x0000FF) << 16 | (value & 0x00FF00) | (value & 0xFF0000) >> 16;
}

bool isStatic(int index) { return index < PaletteState::kStaticLow || index >= PaletteState::kStaticHigh; }

// The entries a palette starts with: the static colours where they belong,
// black of its own elsewhere. Worked out once and copied whole.
struct StartTables {
  std::array<PaletteEntry, PaletteState::kEntries> logical{};
  std::array<uint32_t, PaletteState::kEntries> live{};
};

const StartTables& startTables() {
  // A local static is initialised once even when several threads arrive together, so the tables
  // need no lock of their own.
  static const StartTables tables = [] {
    StartTables t;
    for (int i = 0; i < PaletteState::kEntries; ++i) {
      const auto at = static_cast<size_t>(i);
      if (isStatic(i)) {
        // An explicit entry carries its slot number in the red byte instead of a colour; the
        // colour goes into the live table alone.
        t.logical[at] = {static_cast<uint8_t>(i), 0, 0, kEntryExplicit};
        t.live[at] = swapRedBlue(PaletteState::staticColour(i));
      } else {
        t.logical[at] = {0, 0, 0, kEntryNoCollapse};
      }
    }
    return t;
  }();
  return tables;
}

}  // namespace

uint32_t PaletteState::staticColour(int index) {
  if (index >= 0 && index < kStaticLow) return kStaticLowColours[index];
  if (index >= kStaticHigh && index < kEntries) return kStaticHighColours[index - kStaticHigh];
  return 0;
}

bool PaletteState::initPalette(host::WindowHandle* /*window*/, bool eightBit, bool allowAll) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  // A second call leaves the colours and flags of the first untouched.
  if (initialised_) return false;
  // The desktop is never a palette device here: the static colours are the
  // standard ones, which already have black at 0 and white at 255.
  logical_ = startTables().logical;
  liveTable_ = startTables().live;
  // Live entry 255 is white already, so only the logical entry changes, from a slot reference to a
  // colour of its own.
  if (allowAll) logical_[255] = {255, 255, 255, kEntryNoCollapse};
  allowAllEntries_ = allowAll;
  eightBit_ = eightBit;
  pending_ = true;
  initialised_ = true;
  return true;
}

// All three conditions must hold: on a 16- or 24-bit surface, or with all entries allowed, the
// static entries can be written like the others.
bool PaletteState::protectedEntry(int index) const { return eightBit_ && !allowAllEntries_ && isStatic(index); }

bool PaletteState::isProtected(int index) const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return protectedEntry(index);
}

PaletteEntry PaletteState::logicalEntry(int index) const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return logical_[static_cast<size_t>(index & 0xFF)];
}

void PaletteState::setColour(int index, uint32_t value) {
  setRGB(index, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16));
}

void PaletteState::setRGB(int index, uint8_t red, uint8_t green, uint8_t blue) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  pending_ = true;
  storeRGB(index, red, green, blue);
}

void PaletteState::setColours(const uint32_t* colours, int count, int start) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  pending_ = true;
  for (int i = 0; i < count; ++i) {
    const uint32_t value = colours[i];
    storeRGB(start + i, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16));
  }
}

void PaletteState::storeRGB(int index, uint8_t red, uint8_t green, uint8_t blue) {
  if (index < 0 || index >= kEntries || protectedEntry(index)) return;
  auto at = static_cast<size_t>(index);
  uint32_t table = static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
  // In back mode the live pair stays as it is, so the new colours are not shown until
  // restoreFromBack copies them over. Either way the entry keeps its flags.
  if (backMode_) {
    backEntries_[at] = {red, green, blue, backEntries_[at].flags};
    backTable_[at] = table;
  } else {
    logical_[at].red = red;
    logical_[at].green = green;
    logical_[at].blue = blue;
    liveTable_[at] = table;
  }
}

uint32_t PaletteState::getColour(int index) const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (index < 0 || index >= kEntries) return 0;
  // The colour is read from the table and not from the logical entries, because a static entry
  // starts out with a slot number there.
  const auto& table = backMode_ ? backTable_ : liveTable_;
  return swapRedBlue(table[static_cast<size_t>(index)]);
}

void PaletteState::copyLiveTable(uint32_t* destination) const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (destination != nullptr) std::copy(liveTable_.begin(), liveTable_.end(), destination);
}

void PaletteState::copyBackTable(uint32_t* destination) const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (destination != nullptr) std::copy(backTable_.begin(), backTable_.end(), destination);
}

void PaletteState::saveToBack() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (!initialised_) return;
  backEntries_ = logical_;
  backTable_ = liveTable_;
}

void PaletteState::restoreFromBack() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (!initialised_) return;
  logical_ = backEntries_;
  liveTable_ = backTable_;
  // The live colours have changed, so the palette is pending again; saveToBack leaves them alone
  // and has no need to mark it.
  pending_ = true;
}

}  // namespace vantor::graphics
