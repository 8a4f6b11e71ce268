// Picture decoding from arbitrary bytes: the data as a picture of its own
// recognised format (and forced into each format by its first bytes), as
// a colour picture with its second half as the mask, and drawn decoded
// pictures onto small screens of every depth.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/picture_decoder.h"
#include "graphics/picture_drawer.h"

namespace {

using vantor::archive::PictureDecoder;
using vantor::archive::PictureFormat;

// Reads whatever the last decode left in the decoder, so it must run before the next one. A format
// other than these three gives a record with only its format set.
vantor::graphics::PictureRecord recordOf(const PictureDecoder& decoder) {
  vantor::graphics::PictureRecord record;
  record.format = decoder.lastFormat();
  if (record.format == PictureFormat::Pm) {
    const auto& pm = decoder.pm();
    record = {record.format, pm.depth, pm.x, pm.y, pm.width, pm.height, pm.paletteMask, 0, pm.pixels, pm.alpha,
              pm.palette};
  } else if (record.format == PictureFormat::Planar) {
    const auto& p = decoder.planar();
    record = {record.format, 4, p.x, p.y, p.width, p.height, 0, p.bank, p.pixels, nullptr, p.palette};
  } else if (record.format == PictureFormat::Bitmap) {
    const auto& b = decoder.bitmap();
    record = {record.format, b.bitCount, 0, 0, b.width, b.height, 0, 0, b.pixels, nullptr, b.palette};
  }
  return record;
}

// The screens are made once and keep their pixels, so a picture is drawn over what earlier calls
// left.
void drawEverywhere(const PictureDecoder& decoder) {
  static vantor::graphics::ScreenSurface screens[3];
  static bool made = false;
  if (!made) {
    const int depths[] = {8, 16, 24};
    for (int i = 0; i < 3; ++i) {
      screens[i].create(nullptr, 32, 16, depths[i], true, vantor::graphics::DepthRule::Keep16);
      // Only the 16- and 24-bit screens get an alpha plane here, yet copyPictureAlpha below is
      // called on the 8-bit one as well.
      if (depths[i] != 8) screens[i].allocateAlphaPlane();
    }
    made = true;
  }
  vantor::graphics::PictureRecord record = recordOf(decoder);
  vantor::graphics::PictureDrawer drawer;
  for (auto& screen : screens) {
    drawer.copyPictureAlpha(screen, record);
    // One transparency inside the range of a byte and one on either side of it.
    for (int transparency : {-1, 3, 256}) drawer.blitPicture(screen, record, true, transparency, 100);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PictureDecoder decoder;
  std::vector<uint8_t> bytes(data, data + size);
  if (decoder.decodePicture(bytes, true) != PictureFormat::None) drawEverywhere(decoder);
  // Byte 8 is written below, so at least 9 bytes are needed.
  if (bytes.size() >= 9) {
    // The results of these two are not drawn; only the decoding runs.
    for (const char* signature : {"PM", "BM"}) {
      bytes[0] = static_cast<uint8_t>(signature[0]);
      bytes[1] = static_cast<uint8_t>(signature[1]);
      decoder.decodePicture(bytes, false);
    }
    // Byte 1 still holds the 'M' from the loop, so it is byte 0 that takes the signature away.
    bytes[0] = 0;
    bytes[8] = 0;
    if (decoder.decodePicture(bytes, true) != PictureFormat::None) drawEverywhere(decoder);
  }
  // Split from data, since bytes may have been overwritten. With an odd size the mask gets the
  // extra byte: 7 bytes give 3 and 4.
  std::vector<uint8_t> colour(data, data + size / 2);
  std::vector<uint8_t> mask(data + size / 2, data + size);
  if (decoder.decodePictureWithMask(colour, mask)) drawEverywhere(decoder);
  return 0;
}
