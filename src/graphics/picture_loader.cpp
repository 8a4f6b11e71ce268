/*
 * Fetches pictures from the archive set or from plain files, has the decoder unpack them, and
 * works out where the loaded one goes before the drawer puts it on the screen. Each load sets
 * format_, which tells loadedRecord and drawPicture which of the decoder's records to use. A
 * one-shot placement takes three steps: setOneShot leaves it pending, the next load ties it to
 * that picture, and drawPicture spends it. The standing placement is read at drawing time, so it
 * can also move a picture loaded before it was set.
 */
#include "graphics/picture_loader.h"

#include "graphics/geometry.h"

namespace vantor::graphics {

using archive::PictureFormat;

void PlacementOverride::applyTo(int32_t& px, int32_t& py) const {
  if (mode == 1) {
    px = x;
    py = y;
  } else if (mode == 2) {
    // The sum is made in 64 bits so that it cannot overflow int32_t before farClamped gets it.
    px = farClamped(int64_t{px} + x);
    py = farClamped(int64_t{py} + y);
  }
}

// The size is asked for only once the fetch has succeeded. The span points at the bytes without
// owning them.
std::span<const uint8_t> PictureLoader::fetch(int32_t entry, bool evict) {
  const uint8_t* data = set_.fetch(entry, evict);
  if (data == nullptr) return {};
  return {data, set_.cachedSize(entry)};
}

void PictureLoader::markOneShot() {
  if (!pendingOneShot_) return;
  oneShotForPicture_ = true;
  pendingOneShot_ = false;
}

// A pending one-shot is applied here but not spent, so the load that follows still gets it.
archive::PictureInfo PictureLoader::pictureInfo(int32_t entry) {
  archive::PictureInfo info;
  auto data = fetch(entry, true);
  if (data.empty()) return info;
  decoder_.readPictureHeader(data, info);
  (pendingOneShot_ ? oneShot_ : standing_).applyTo(info.x, info.y);
  return info;
}

bool PictureLoader::loadPicture(int32_t entry) {
  // This comes before the early returns, so entry 0 or a missing entry uses up the pending
  // one-shot too.
  markOneShot();
  format_ = PictureFormat::None;
  if (entry == 0) return true;
  auto data = fetch(entry, true);
  if (data.empty()) return true;
  format_ = decoder_.decodePicture(data, true);
  return format_ != PictureFormat::None;
}

bool PictureLoader::loadPictureFile(const std::string& sjisPath) {
  return loadPictureFromPath(sjisPath.empty() ? std::string() : files_.resolveGameName(sjisPath));
}

bool PictureLoader::loadPictureFromPath(const std::string& path) {
  markOneShot();
  format_ = PictureFormat::None;
  if (path.empty()) return false;
  auto bytes = files_.readAll(path);
  if (!bytes) return false;
  // The bytes move into the decoder so that they outlive this call; drawPicture releases them once
  // it has drawn.
  decoder_.fileBuffer() = std::move(*bytes);
  format_ = decoder_.decodePicture(decoder_.fileBuffer(), true);
  return format_ != PictureFormat::None;
}

bool PictureLoader::loadPictureWithMask(int32_t colourEntry, int32_t maskEntry) {
  markOneShot();
  format_ = PictureFormat::None;
  auto colour = fetch(colourEntry, true);
  // The colour span is still needed, so the mask is fetched with evict off.
  auto mask = fetch(maskEntry, false);
  if (colour.empty() || mask.empty()) return false;
  bool ok = decoder_.decodePictureWithMask(colour, mask);
  format_ = ok ? PictureFormat::Pm : PictureFormat::None;
  return ok;
}

int PictureLoader::pictureDepth() const {
  switch (format_) {
    case PictureFormat::Pm:
      return decoder_.pm().depth;
    case PictureFormat::Planar:
      return 8;
    case PictureFormat::Bitmap:
      return decoder_.bitmap().bitCount;
    default:
      return 0;
  }
}

PictureRecord PictureLoader::loadedRecord() const {
  PictureRecord record;
  record.format = format_;
  switch (format_) {
    case PictureFormat::Pm: {
      const auto& pm = decoder_.pm();
      record.depth = pm.depth;
      record.x = pm.x;
      record.y = pm.y;
      record.width = pm.width;
      record.height = pm.height;
      record.paletteMask = pm.paletteMask;
      record.pixels = pm.pixels;
      record.alpha = pm.alpha;
      record.palette = pm.palette;
      break;
    }
    case PictureFormat::Planar: {
      const auto& planar = decoder_.planar();
      // The drawer is given 4 here, while pictureDepth answers 8 for the same picture.
      record.depth = 4;
      record.x = planar.x;
      record.y = planar.y;
      record.width = planar.width;
      record.height = planar.height;
      record.bank = planar.bank;
      record.pixels = planar.pixels;
      record.palette = planar.palette;
      break;
    }
    case PictureFormat::Bitmap: {
      const auto& bitmap = decoder_.bitmap();
      record.depth = bitmap.bitCount;
      record.width = bitmap.width;
      record.height = bitmap.height;
      record.pixels = bitmap.pixels;
      record.palette = bitmap.palette;
      break;
    }
    default:
      break;
  }
  return record;
}

bool PictureLoader::drawPicture(GraphicsContext* graphics, int transparency, bool present) {
  // With processFlag alone on, nothing is drawn, but the placement is still spent and the file
  // buffer freed below.
  if (!options_.drawToScreen && !options_.processFlag && !options_.applyPalette) {
    oneShotForPicture_ = false;
    return true;
  }
  if (format_ == PictureFormat::None) return true;
  if (graphics == nullptr || !graphics->created()) return false;
  PictureRecord record = loadedRecord();
  bool oneShotHere = oneShotForPicture_;
  if (oneShotHere) {
    oneShotForPicture_ = false;
    oneShot_.applyTo(record.x, record.y);
  }
  switch (format_) {
    case PictureFormat::Pm:
      // PM tests the mode, planar the flag: after a one-shot of mode 0, a PM picture still takes
      // the standing placement and a planar one does not.
      if (oneShot_.mode == 0) standing_.applyTo(record.x, record.y);
      break;
    case PictureFormat::Planar:
      if (!oneShotHere) standing_.applyTo(record.x, record.y);
      break;
    default:
      break;  // a bitmap never takes the standing override
  }
  ScreenSurface& screen = graphics->screen();
  PictureDrawer& drawer = graphics->pictureDrawer();
  if (options_.drawToScreen) {
    if (record.format == PictureFormat::Pm && record.depth == 16 && record.alpha != nullptr)
      drawer.copyPictureAlpha(screen, record);
    if (!drawer.blitPicture(screen, record, options_.applyPalette, transparency, options_.brightness)) return false;
  } else if (options_.applyPalette && !(record.format == PictureFormat::Pm && record.depth > 8)) {
    drawer.applyPicturePalette(screen, record);
  }
  if (present && options_.drawToScreen) graphics->presentRect(record.x, record.y, record.width, record.height);
  decoder_.freeFileBuffer();
  // Cleared because the PM case above takes the standing placement only while this mode is 0.
  oneShot_.mode = 0;
  return true;
}

void PictureLoader::setOneShot(uint8_t mode, uint16_t x, uint16_t y) {
  oneShot_ = {mode, x, y};
  pendingOneShot_ = true;
}

void PictureLoader::setStanding(uint8_t mode, uint16_t x, uint16_t y) { standing_ = {mode, x, y}; }

void PictureLoader::addToNoPaletteList(uint32_t picture) {
  if (!inNoPaletteList(picture)) noPalette_.push_back(picture);
}

}  // namespace vantor::graphics
