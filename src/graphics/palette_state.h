// The 256-entry palette of a surface: the live colour table the surface's
// pixels are shown through, the logical entries, the back copies used by
// back mode, and the protected static entries of 8-bit surfaces.
// Colour values exchanged with callers are 0x00BBGGRR (red in the low byte).
// Thread-safe: a fade thread writes the tables while the window may repaint
// from another thread; every member below takes the palette's lock, and
// presenting reads a copy of the live table taken under it. The lock is the
// screen's drawing lock too (Surface::drawingLock): presenting holds it for
// a whole present, and threads that draw on the screen hold it while they
// draw; it is recursive, so a holder may present or touch the palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vantor::host {
class WindowHandle;
}

namespace vantor::graphics {

// One logical palette entry, as the system's palette entry record.
struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t flags = 0;
};

inline constexpr uint8_t kEntryExplicit = 0x02;    // refers to a system palette slot
inline constexpr uint8_t kEntryNoCollapse = 0x04;  // a colour of its own

class PaletteState {
 public:
  static constexpr int kEntries = 256;
  static constexpr int kStaticLow = 10;    // entries 0 to 9 are static colours
  static constexpr int kStaticHigh = 246;  // and entries 246 to 255

  // The standard static colour of entry 0 to 9 or 246 to 255, 0x00BBGGRR.
  static uint32_t staticColour(int index);

  // Sets up the entries (static colours, the rest black), marks pending.
  // Fails when already set up. `window` may be null.
  bool initPalette(host::WindowHandle* window, bool eightBit, bool allowAll);
  bool initialised() const { return locked(initialised_); }

  // Clears `pending`; the live table is the surface's colour table, so
  // nothing else has to be pushed (the desktop is never a palette device).
  void flushPending() { setLocked(pending_, false); }

  // Writes an unprotected entry (the back copies in back mode); always
  // marks the palette pending. Out-of-range indexes write nothing.
  void setColour(int index, uint32_t value);
  void setRGB(int index, uint8_t red, uint8_t green, uint8_t blue);
  // Entries start to start + count − 1 from `colours` (0x00BBGGRR) as
  // setColour sets each, under one hold of the lock; count > 0.
  void setColours(const uint32_t* colours, int count, int start);
  // The back table in back mode, else the live table; 0 outside 0 to 255.
  uint32_t getColour(int index) const;

  // 256 values 0x00RRGGBB (the table's bytes blue, green, red, 0) into
  // `destination`; nothing for null.
  void copyLiveTable(uint32_t* destination) const;
  void copyBackTable(uint32_t* destination) const;
  void saveToBack();
  void restoreFromBack();

  bool isProtected(int index) const;
  bool backMode() const { return locked(backMode_); }
  void setBackMode(bool on) { setLocked(backMode_, on); }
  bool pending() const { return locked(pending_); }
  bool allowAllEntries() const { return locked(allowAllEntries_); }
  void setAllowAllEntries(bool on) { setLocked(allowAllEntries_, on); }
  bool eightBit() const { return locked(eightBit_); }

  // A copy of the colour table the pixels of an 8-bit (or 1-bit) surface
  // are shown through: entry i is 0x00RRGGBB, which is also 32-bit XRGB.
  using Table = std::array<uint32_t, kEntries>;
  Table liveColours() const { return locked(liveTable_); }
  PaletteEntry logicalEntry(int index) const;

  // The lock every member above takes.
  std::recursive_mutex& mutex() const { return mutex_; }

 private:
  bool protectedEntry(int index) const;  // caller holds mutex_
  void storeRGB(int index, uint8_t red, uint8_t green, uint8_t blue);  // caller holds mutex_
  template <typename T>
  T locked(const T& field) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return field;
  }
  template <typename T>
  void setLocked(T& field, T value) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    field = value;
  }

  mutable std::recursive_mutex mutex_;
  std::array<PaletteEntry, kEntries> logical_{};
  std::array<PaletteEntry, kEntries> backEntries_{};
  std::array<uint32_t, kEntries> liveTable_{};
  std::array<uint32_t, kEntries> backTable_{};
  bool initialised_ = false;
  bool backMode_ = false;
  bool pending_ = false;
  bool allowAllEntries_ = false;
  bool eightBit_ = false;
};

}  // namespace vantor::graphics
