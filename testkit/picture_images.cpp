/*
 * Encodes RGBA images into five picture kinds and decodes picture data back to RGBA. encodePicture
 * picks an encoder, which reduces the pixels to what the format holds (palette indices, 5-6-5
 * words, four-bit colours or plain bytes) and gives a filled structure to the archive writer. The
 * Pm8 and 8-bit bitmap paths share indexImage, which gives up colour precision until the palette
 * fits. An empty vector stands for failure throughout encoding. decodeToImage lets the archive
 * decoder recognise the data, then expands the reported layout to four bytes a pixel.
 */
#include "testkit/picture_images.h"

#include <map>

#include "archive/picture_decoder.h"
#include "archive/picture_writer.h"

namespace vantor::testkit {
namespace {

using archive::Rgb;

Rgb rgbAt(const RgbaImage& image, size_t i) {
  return {image.rgba[4 * i], image.rgba[4 * i + 1], image.rgba[4 * i + 2]};
}

// Packs a colour as 0xRRGGBB, so maps keyed by it sort by red, then green, then blue. Alpha is
// left out: pixels that differ in alpha alone share one palette entry.
uint32_t key(Rgb c) { return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue; }

// Distinct colours of the image after dropping `drop` low bits a channel.
std::map<uint32_t, int> colourTable(const RgbaImage& image, int drop, size_t limit) {
  std::map<uint32_t, int> table;
  uint8_t mask = static_cast<uint8_t>(0xFF << drop);
  size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  // Counting stops at limit + 1 colours, which is enough for the caller to see that the palette
  // would overflow. The stored 0 is a placeholder until indexImage assigns the indices.
  for (size_t i = 0; i < count && table.size() <= limit; ++i) {
    Rgb c = rgbAt(image, i);
    table.emplace(key({static_cast<uint8_t>(c.red & mask), static_cast<uint8_t>(c.green & mask),
                       static_cast<uint8_t>(c.blue & mask)}),
                  0);
  }
  return table;
}

// Indices into a palette of at most `limit` colours starting at `first`.
bool indexImage(const RgbaImage& image, size_t limit, int first, std::vector<uint8_t>& indices,
                archive::Palette256& palette) {
  // The exact colours are tried first, then one more low bit is dropped per round; with 3 dropped,
  // 0x47 becomes 0x40. At 7 dropped bits at most 2 × 2 × 2 = 8 colours remain, so a limit of 8 or
  // more is met by then.
  for (int drop = 0; drop <= 7; ++drop) {
    auto table = colourTable(image, drop, limit);
    if (table.size() > limit) continue;
    // Indices follow colour order from `first`, and first + limit must not exceed 256 for them to
    // fit a byte. Palette entries outside the range used stay as they were.
    int next = first;
    for (auto& [value, index] : table) {
      index = next++;
      palette[static_cast<size_t>(index)] = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                                             static_cast<uint8_t>(value)};
    }
    // This has to be the mask the table was built with; otherwise the lookup below would miss and
    // insert a new colour with index 0.
    uint8_t mask = static_cast<uint8_t>(0xFF << drop);
    size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    indices.resize(count);
    for (size_t i = 0; i < count; ++i) {
      Rgb c = rgbAt(image, i);
      indices[i] = static_cast<uint8_t>(table[key({static_cast<uint8_t>(c.red & mask),
                                                   static_cast<uint8_t>(c.green & mask),
                                                   static_cast<uint8_t>(c.blue & mask)})]);
    }
    return true;
  }
  return false;
}

std::vector<uint8_t> encodePm8(const RgbaImage& image, const PictureOptions& options, std::string& error) {
  archive::Pm8Picture picture{options.x, options.y, image.width, image.height, 0, {}, archive::Palette256{}};
  // 224 colours starting at 16 occupy indices 16 to 239 at most.
  if (!indexImage(image, 224, 16, picture.indices, *picture.palette)) {
    error = "too many colours";
    return {};
  }
  uint16_t mask = 0;
  // Bit n stands for palette entries 16n to 16n + 15: index 35 sets bit 2, since 35 / 16 = 2.
  for (uint8_t index : picture.indices) mask = static_cast<uint16_t>(mask | 1u << (index / 16));
  picture.paletteMask = mask;
  return archive::writePm8(picture);
}

std::vector<uint8_t> encodePm16(const RgbaImage& image, const PictureOptions& options) {
  archive::Pm16Picture picture{options.x, options.y, image.width, image.height, {}, {}};
  size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  for (size_t i = 0; i < count; ++i) {
    Rgb c = rgbAt(image, i);
    // Red keeps 5 bits, green 6 and blue 5, so (255, 128, 8) becomes 31, 32 and 1, packed as
    // 0xFC01.
    picture.pixels.push_back(static_cast<uint16_t>((c.red >> 3) << 11 | (c.green >> 2) << 5 | (c.blue >> 3)));
    if (options.withAlpha) picture.alpha.push_back(image.rgba[4 * i + 3]);
  }
  return archive::writePm16(picture);
}

// Scales 0..255 to 0..15, rounding to the nearest level: 8 gives 0, 9 gives 1, 128 gives 8 and 255
// gives 15.
uint8_t to4(uint8_t c) { return static_cast<uint8_t>((c * 15 + 127) / 255); }

std::vector<uint8_t> encodePlanar(const RgbaImage& image, const PictureOptions& options, std::string& error) {
  // Position and width are stored in units of 8 pixels, so a remainder would be lost. The size
  // limits keep the 16-bit casts below from wrapping.
  if (image.width % 8 != 0 || options.x % 8 != 0 || options.x < 0 || options.y < 0 || image.width > 0xFFFF * 8 ||
      image.height > 0xFFFF) {
    error = "a planar picture needs a width and x that are multiples of 8";
    return {};
  }
  archive::PlanarPicture picture;
  picture.xUnits = static_cast<uint16_t>(options.x / 8);
  picture.y = static_cast<uint16_t>(options.y);
  picture.widthUnits = static_cast<uint16_t>(image.width / 8);
  picture.height = static_cast<uint16_t>(image.height);
  picture.bank = options.bank;
  std::map<uint32_t, uint8_t> table;
  size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  for (size_t i = 0; i < count; ++i) {
    Rgb c = rgbAt(image, i);
    Rgb q{to4(c.red), to4(c.green), to4(c.blue)};
    // The size is read before the insertion, so new colours are numbered 0, 1, 2 in order of first
    // appearance. Reducing to four bits beforehand lets near-equal colours share a number before
    // the limit of 16 is checked.
    auto [it, added] = table.emplace(key(q), static_cast<uint8_t>(table.size()));
    if (added) {
      if (table.size() > 16) {
        error = "a planar picture holds at most 16 colours";
        return {};
      }
      picture.colours[it->second] = q;
    }
    picture.values.push_back(it->second);
  }
  return archive::writePlanar(picture);
}

std::vector<uint8_t> encodeBitmap(const RgbaImage& image, int bitCount, std::string& error) {
  archive::BitmapPicture picture{image.width, image.height, bitCount, {}, {}};
  if (bitCount == 8) {
    if (!indexImage(image, 256, 0, picture.pixels, picture.palette)) {
      error = "too many colours";
      return {};
    }
  } else {
    size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // The half-open range takes red, green and blue and leaves the alpha byte behind.
    for (size_t i = 0; i < count; ++i) picture.pixels.insert(picture.pixels.end(), image.rgba.begin() + 4 * i, image.rgba.begin() + 4 * i + 3);
  }
  return archive::writeBitmap(picture);
}

void fromPalette(RgbaImage& image, size_t i, const uint8_t* palette, int index) {
  // Palette entries are four bytes with blue first: index 5 starts at byte 20, and its red is at
  // byte 22. The fourth byte is ignored and the pixel made opaque.
  const uint8_t* entry = palette + 4 * index;
  uint8_t* out = image.rgba.data() + 4 * i;
  out[0] = entry[2];
  out[1] = entry[1];
  out[2] = entry[0];
  out[3] = 255;
}

}  // namespace

bool parsePictureKind(const std::string& name, PictureKind& kind) {
  static const std::map<std::string, PictureKind> kNames = {{"pm8", PictureKind::Pm8},
                                                            {"pm16", PictureKind::Pm16},
                                                            {"planar", PictureKind::Planar},
                                                            {"bmp8", PictureKind::Bitmap8},
                                                            {"bmp24", PictureKind::Bitmap24}};
  auto found = kNames.find(name);
  if (found == kNames.end()) return false;
  kind = found->second;
  return true;
}

std::vector<uint8_t> encodePicture(const RgbaImage& image, PictureKind kind, const PictureOptions& options,
                                   std::string& error) {
  std::vector<uint8_t> out;
  switch (kind) {
    case PictureKind::Pm8:
      out = encodePm8(image, options, error);
      break;
    case PictureKind::Pm16:
      out = encodePm16(image, options);
      break;
    case PictureKind::Planar:
      out = encodePlanar(image, options, error);
      break;
    case PictureKind::Bitmap8:
      out = encodeBitmap(image, 8, error);
      break;
    case PictureKind::Bitmap24:
      out = encodeBitmap(image, 24, error);
      break;
  }
  // Covers an archive writer that returned nothing without a reason. `error` is not cleared on
  // entry, so text already in it would be kept instead of this message.
  if (out.empty() && error.empty()) error = "the picture cannot be written";
  return out;
}

bool decodeToImage(std::span<const uint8_t> data, RgbaImage& image, std::string& error) {
  using archive::PictureFormat;
  archive::PictureDecoder decoder;
  PictureFormat format = decoder.decodePicture(data, true);
  switch (format) {
    case PictureFormat::Pm: {
      const auto& pm = decoder.pm();
      image = makeImage(pm.width, pm.height);
      size_t count = static_cast<size_t>(pm.width) * static_cast<size_t>(pm.height);
      if (pm.depth == 8) {
        for (size_t i = 0; i < count; ++i) fromPalette(image, i, pm.palette, pm.pixels[i]);
        return true;
      }
      // Depths other than 8 and 16 leave the switch for the shared error at the end; by then
      // `image` has already been replaced.
      if (pm.depth != 16) break;
      for (size_t i = 0; i < count; ++i) {
        int p = pm.pixels[2 * i] | pm.pixels[2 * i + 1] << 8;
        int r5 = p >> 11, g6 = p >> 5 & 63, b5 = p & 31;
        uint8_t* out = image.rgba.data() + 4 * i;
        // Repeating the top bits in the low ones stretches the range fully: 31 becomes 248 | 7 =
        // 255, while 0 stays 0.
        out[0] = static_cast<uint8_t>(r5 << 3 | r5 >> 2);
        out[1] = static_cast<uint8_t>(g6 << 2 | g6 >> 4);
        out[2] = static_cast<uint8_t>(b5 << 3 | b5 >> 2);
        out[3] = pm.alpha != nullptr ? pm.alpha[i] : 255;
      }
      return true;
    }
    case PictureFormat::Planar: {
      const auto& planar = decoder.planar();
      image = makeImage(planar.width, planar.height);
      for (int y = 0; y < planar.height; ++y) {
        for (int x = 0; x < planar.width; ++x) {
          int value = 0;
          for (int p = 0; p < 4; ++p) {
            // Data lies in columns 8 pixels wide, with four planes per column and one byte per row
            // in a plane. For height 100, x 10, y 5 and plane 2 the index is (1 × 4 + 2) × 100 + 5
            // = 605, and the pixel is bit 5 of that byte.
            uint8_t plane = planar.pixels[(static_cast<size_t>(x / 8) * 4 + p) * planar.height + y];
            value |= (plane >> (7 - x % 8) & 1) << p;
          }
          fromPalette(image, static_cast<size_t>(y) * planar.width + x, planar.palette, value);
        }
      }
      return true;
    }
    case PictureFormat::Bitmap: {
      const auto& bitmap = decoder.bitmap();
      image = makeImage(bitmap.width, bitmap.height);
      size_t count = static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height);
      if (bitmap.bitCount == 8) {
        for (size_t i = 0; i < count; ++i) fromPalette(image, i, bitmap.palette, bitmap.pixels[i]);
        return true;
      }
      if (bitmap.bitCount != 24) break;
      for (size_t i = 0; i < count; ++i) {
        uint8_t* out = image.rgba.data() + 4 * i;
        // The decoded bytes run blue, green, red, so they are swapped here. One running index
        // serves the whole image because rows follow one another without padding.
        out[0] = bitmap.pixels[3 * i + 2];
        out[1] = bitmap.pixels[3 * i + 1];
        out[2] = bitmap.pixels[3 * i];
        out[3] = 255;
      }
      return true;
    }
    default:
      error = "not a picture, or damaged";
      return false;
  }
  error = "a picture of this depth has no pixels to show";
  return false;
}

}  // namespace vantor::testkit
