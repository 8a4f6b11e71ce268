// The picture loader: the picture archive set with its decoder, the
// placement overrides of the 'J' commands, the picture options, and
// `drawPicture`, which places the loaded picture and draws it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_set.h"
#include "archive/picture_decoder.h"
#include "graphics/graphics_context.h"
#include "graphics/picture_drawer.h"
#include "platform/files.h"

namespace vantor::graphics {

// A placement override: 0 none, 1 replace the position, 2 add an offset.
struct PlacementOverride {
  uint8_t mode = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  void applyTo(int32_t& px, int32_t& py) const;
};

// Picture options (set by the palette commands).
struct PictureOptions {
  bool drawToScreen = true;
  bool processFlag = true;
  bool applyPalette = true;
  uint8_t brightness = 255;
};

// When on, every picture shown adds 1 to the variable (page, index + n).
struct ViewCounter {
  bool on = false;
  uint16_t page = 0;
  uint16_t index = 0;
};

class PictureLoader {
 public:
  PictureLoader(archive::CachedArchiveSet& set, platform::Files& files) : set_(set), files_(files) {}

  // The entry's header with the placement override applied; all zero when
  // the entry cannot be had.
  archive::PictureInfo pictureInfo(int32_t entry);
  // False only when the entry was found and did not decode; entry 0 and a
  // missing entry load nothing (format None).
  bool loadPicture(int32_t entry);
  // A plain file named by the game (Shift-JIS); true when read and decoded.
  bool loadPictureFile(const std::string& sjisPath);
  // The same for a native path found by the caller (empty: none).
  bool loadPictureFromPath(const std::string& path);
  // A 16-bit colour picture with its alpha plane from an 8-bit mask picture.
  bool loadPictureWithMask(int32_t colourEntry, int32_t maskEntry);
  // PM header depth, 8 for planar, the bitmap's bit count; 0 when none.
  int pictureDepth() const;
  archive::PictureFormat loadedFormat() const { return format_; }

  // Draws the loaded picture at its placed position with the options;
  // presents it when asked. False when the drawing routine refuses the
  // combination or there is no screen.
  bool drawPicture(GraphicsContext* graphics, int transparency, bool present);
  // The record of the loaded picture with its stored position.
  PictureRecord loadedRecord() const;

  // 'J': a one-shot override for the next picture loaded, or the standing one.
  void setOneShot(uint8_t mode, uint16_t x, uint16_t y);
  void setStanding(uint8_t mode, uint16_t x, uint16_t y);
  const PlacementOverride& oneShot() const { return oneShot_; }
  const PlacementOverride& standing() const { return standing_; }
  bool pendingOneShot() const { return pendingOneShot_; }
  bool oneShotForPicture() const { return oneShotForPicture_; }

  // For a new game: no picture loaded (nor anything kept from the last
  // one), no placement, the options, the no-palette list and the view
  // counter as they start.
  void reset() {
    decoder_ = archive::PictureDecoder();
    format_ = archive::PictureFormat::None;
    oneShot_ = {};
    standing_ = {};
    pendingOneShot_ = false;
    oneShotForPicture_ = false;
    options_ = {};
    noPalette_.clear();
    viewCounter_ = {};
  }

  PictureOptions& options() { return options_; }
  const PictureOptions& options() const { return options_; }
  // Pictures drawn without their palette by 'G' 0x00 and 0x01.
  void addToNoPaletteList(uint32_t picture);
  void clearNoPaletteList() { noPalette_.clear(); }
  bool inNoPaletteList(uint32_t picture) const {
    return std::find(noPalette_.begin(), noPalette_.end(), picture) != noPalette_.end();
  }
  ViewCounter& viewCounter() { return viewCounter_; }
  const ViewCounter& viewCounter() const { return viewCounter_; }

  archive::PictureDecoder& decoder() { return decoder_; }

 private:
  void markOneShot();
  std::span<const uint8_t> fetch(int32_t entry, bool evict);

  archive::CachedArchiveSet& set_;
  platform::Files& files_;
  archive::PictureDecoder decoder_;
  archive::PictureFormat format_ = archive::PictureFormat::None;
  PlacementOverride oneShot_;
  PlacementOverride standing_;
  bool pendingOneShot_ = false;
  bool oneShotForPicture_ = false;
  PictureOptions options_;
  std::vector<uint32_t> noPalette_;
  ViewCounter viewCounter_;
};

}  // namespace vantor::graphics
