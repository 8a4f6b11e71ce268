/*
 * Clips a picture to the screen and draws it, converting between palette indexes, 16-bit 565 and
 * 24-bit colours. blitPicture checks format and depths, clips with clipPicture and picks a drawing
 * function, which reads through a source object and writes through forEachPixel, or copies whole
 * rows when the pixels already match the screen's. The picture's palette is applied after the
 * drawing, so key colours are looked up in the palette as it was before. copyPictureAlpha fills
 * the alpha plane that a later kAlphaBlend draw reads, so it has to run first.
 */
#include "graphics/picture_drawer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vantor::graphics {
namespace {

using archive::PictureFormat;

struct Channels {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// The low bits are dropped: red 255, green 128, blue 7 becomes 31, 32, 0, which is 0xFC00.
constexpr uint16_t pack565(Channels c) {
  return static_cast<uint16_t>((c.red >> 3) << 11 | (c.green >> 2) << 5 | (c.blue >> 3));
}

// The top bits are repeated in the low ones so that the full range is reached: 31 becomes 255, 16
// becomes 132 and 0 stays 0. Packing the result again gives the same 16-bit value.
constexpr Channels expand565(uint16_t p) {
  int r5 = p >> 11;
  int g6 = p >> 5 & 63;
  int b5 = p & 31;
  return {static_cast<uint8_t>(r5 << 3 | r5 >> 2), static_cast<uint8_t>(g6 << 2 | g6 >> 4),
          static_cast<uint8_t>(b5 << 3 | b5 >> 2)};
}

// A palette colour 0x00BBGGRR.
constexpr Channels fromColourValue(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
}

// A picture palette entry (blue, green, red, 0).
Channels pictureColour(const uint8_t* palette, int index) {
  // Without a palette every index comes out black.
  if (palette == nullptr) return {};
  const uint8_t* entry = palette + 4 * (index & 0xFF);
  return {entry[2], entry[1], entry[0]};
}

// Going byte by byte keeps the low byte first on any host and puts no alignment demand on the
// pixel address.
uint16_t load16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
void store16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void store24(uint8_t* at, Channels c) {
  at[0] = c.blue;
  at[1] = c.green;
  at[2] = c.red;
}
Channels load24(const uint8_t* at) { return {at[2], at[1], at[0]}; }

// floor(a × v / 255), from the blend table when the screen has one.
class Scaler {
 public:
  // A missing table is kept as null, which makes each call fall back to the division.
  explicit Scaler(const BlendTable& table) : table_(table.present() ? &table : nullptr) {}
  uint8_t operator()(int a, int v) const {
    return table_ != nullptr ? table_->at(a, v) : static_cast<uint8_t>(a * v / 255);
  }

 private:
  const BlendTable* table_;
};

constexpr uint8_t direct(int a, int v) { return static_cast<uint8_t>(a * v / 255); }

// Runs `draw(screenPixel, sourceX, sourceY, screenX, screenY)` over the
// clipped part of the picture, row by row.
template <typename Draw>
void forEachPixel(ScreenSurface& screen, const PictureClip& clip, Draw draw) {
  int bytes = screen.bytesPerPixel();
  for (int r = 0; r < clip.rows; ++r) {
    int sy = clip.sourceY + r;
    int y = clip.screenY + r;
    // The address is asked for anew on each row, so the loop does not depend on how the surface
    // orders or pads its rows.
    uint8_t* out = screen.pixelAddress(clip.screenX, y);
    for (int c = 0; c < clip.columns; ++c, out += bytes) draw(out, clip.sourceX + c, sy, clip.screenX + c, y);
  }
}

// Source readers, one per picture kind.
struct IndexedSource {
  const uint8_t* pixels;
  int width;
  // Widening the row before the multiplication keeps the offset of a large picture from
  // overflowing an int.
  uint8_t operator()(int sx, int sy) const { return pixels[static_cast<size_t>(sy) * width + sx]; }
};

struct PlanarSource {
  const uint8_t* pixels;
  int height;
  uint8_t operator()(int sx, int sy) const {
    // Pixels lie in columns eight wide; each column stores four planes one after another, with one
    // byte per row, and plane p supplies bit p of the value. For sx = 10, sy = 3 and height 200
    // the group is 1 and the bit is 5, read from bytes 803, 1003, 1203 and 1403.
    size_t group = static_cast<size_t>(sx) / 8;
    int bit = 7 - sx % 8;
    uint8_t value = 0;
    for (int p = 0; p < 4; ++p) {
      uint8_t plane = pixels[(group * 4 + static_cast<size_t>(p)) * static_cast<size_t>(height) + sy];
      value = static_cast<uint8_t>(value | (plane >> bit & 1) << p);
    }
    return value;
  }
};

struct Pixel16Source {
  const uint8_t* pixels;
  int width;
  uint16_t operator()(int sx, int sy) const { return load16(pixels + 2 * (static_cast<size_t>(sy) * width + sx)); }
};

struct Rgb24Source {
  const uint8_t* pixels;
  int width;
  Channels operator()(int sx, int sy) const { return load24(pixels + 3 * (static_cast<size_t>(sy) * width + sx)); }
};

// Indexed pictures (PM 8-bit, 8-bit bitmaps, planar): `index` gives the
// pixel's value (below kValues), `colourOf` its picture colour,
// `screenIndex` its palette index on an 8-bit screen. On 16- and 24-bit
// screens each value's screen pixel is worked out once per picture when
// the picture has more pixels than values.
template <int kValues, typename Source, typename ScreenIndex, typename ColourOf>
bool drawIndexed(ScreenSurface& screen, const PictureClip& clip, Source source, int key, ScreenIndex screenIndex,
                 ColourOf colourOf) {
  bool keyed = key >= 0;
  // The key is compared with the picture's own value, before any bank is added or colour looked
  // up, so a planar picture can only match keys 0 to 15.
  auto skip = [&](uint8_t value) { return keyed && value == key; };
  // With 256 values a clip of 10 × 10 converts its 100 pixels directly, while 16 × 16 is enough to
  // fill the table first. The product is taken in 64 bits.
  const bool tabled = static_cast<int64_t>(clip.rows) * clip.columns >= kValues;
  switch (screen.depth()) {
    case 8:
      forEachPixel(screen, clip, [&](uint8_t* out, int sx, int sy, int, int) {
        uint8_t v = source(sx, sy);
        if (!skip(v)) *out = screenIndex(v);
      });
      return true;
    case 16: {
      std::array<uint16_t, kValues> packed{};
      if (tabled) {
        for (int v = 0; v < kValues; ++v) packed[static_cast<size_t>(v)] = pack565(colourOf(static_cast<uint8_t>(v)));
      }
      forEachPixel(screen, clip, [&](uint8_t* out, int sx, int sy, int, int) {
        uint8_t v = source(sx, sy);
        if (!skip(v)) store16(out, tabled ? packed[v] : pack565(colourOf(v)));
      });
      return true;
    }
    case 24: {
      std::array<Channels, kValues> colours{};
      if (tabled) {
        for (int v = 0; v < kValues; ++v) colours[static_cast<size_t>(v)] = colourOf(static_cast<uint8_t>(v));
      }
      forEachPixel(screen, clip, [&](uint8_t* out, int sx, int sy, int, int) {
        uint8_t v = source(sx, sy);
        if (!skip(v)) store24(out, tabled ? colours[v] : colourOf(v));
      });
      return true;
    }
    default:
      return false;
  }
}

// Row copies for pictures whose pixels are already the screen's.
void copyRows(ScreenSurface& screen, const PictureClip& clip, const uint8_t* pixels, int width, int bytes) {
  // A picture wholly to the left of the screen still has rows but no columns; stopping here avoids
  // forming addresses for nothing.
  if (clip.columns <= 0) return;
  for (int r = 0; r < clip.rows; ++r) {
    const uint8_t* from = pixels + (static_cast<size_t>(clip.sourceY + r) * width + clip.sourceX) * bytes;
    std::memcpy(screen.pixelAddress(clip.screenX, clip.screenY + r), from, static_cast<size_t>(clip.columns) * bytes);
  }
}

// Draws a 565 picture opaque, with a key colour, or blended through the alpha plane. The
// brightness k scales each channel, and 255 means unchanged.
bool drawPm16(ScreenSurface& screen, const PictureRecord& picture, const PictureClip& clip, int transparency,
              uint8_t k) {
  if (transparency < kOpaque || transparency > kAlphaBlend) return true;  // nothing drawn, not an error
  Pixel16Source source{picture.pixels, picture.width};
  Scaler table(screen.blendTable());
  bool scaled = k != 255;
  // The transparency is a palette index here, not a pixel value. Its current screen colour is
  // packed to 565 and compared with the picture's pixels before scaling, so two palette colours
  // that differ only in the dropped bits give the same key.
  uint16_t key = 0;
  if (transparency >= 0 && transparency <= 255)
    key = pack565(fromColourValue(screen.palette().getColour(transparency)));
  bool keyed = transparency >= 0 && transparency <= 255;
  bool blend = transparency == kAlphaBlend;
  if (screen.depth() == 16) {
    auto scale = [&](Channels c) { return Channels{table(k, c.red), table(k, c.green), table(k, c.blue)}; };
    if (!scaled && !keyed && !blend) {
      copyRows(screen, clip, picture.pixels, picture.width, 2);
      return true;
    }
    if (!blend) {
      forEachPixel(screen, clip, [&](uint8_t* out, int sx, int sy, int, int) {
        uint16_t p = source(sx, sy);
        if (keyed && p == key) return;
        store16(out, scaled ? pack565(scale(expand565(p))) : p);
      });
      return true;
    }
    // Blending without an alpha plane draws nothing and still counts as success, as it does on a
    // 24-bit screen below.
    if (!screen.hasAlphaPlane()) return true;
    forEachPixel(screen, clip, [&](uint8_t* out, int sx, int sy, int x, int y) {
      int a = *screen.alphaAt(x, y);
      if (a == 0) return;
      Channels src = expand565(source(sx, sy));
      // At full alpha the screen pixel has no share in the result, so it need not be read.
      if (scaled && a == 255) {
        store16(out, pack565(scale(src)));
        return;
      }
      if (scaled) src = scale(src);
      Channels dst = expand565(load16(out));
      // Each product is rounded down by itself: a = 128, s = 200, d = 100 gives 100 + 49 = 149. As
      // the weights add up to 255, the sum cannot pass 255.
      auto mix = [&](uint8_t s, uint8_t d) { return static_cast<uint8_t>(table(a, s) + table(255 - a, d)); };
      store16(out, pack565({mix(src.red, dst.red), mix(src.green, dst.green), mix(src.blue, dst.blue)}));
    });
    return true;
  }
  if (screen.depth() == 24) {
    auto scale = [&](Channels c) { return Channels{direct(k, c.red), direct(k, c.green), direct(k, c.blue)}; };
    if (!blend) {
      // A key on a 24-bit screen compares and copies the picture's own colours.
      bool useScale = scaled && !keyed;
      forEachPixel(screen, clip, [&](uint8_t* out, int sx, int sy, int, int) {
        uint16_t p = source(sx, sy);
        if (keyed && p == key) return;
        Channels c = expand565(p);
        store24(out, useScale ? scale(c) : c);
      });
      return true;
    }
    if (!screen.hasAlphaPlane()) return true;
    forEachPixel(screen, clip, [&](uint8_t* out, int sx, int sy, int x, int y) {
      int a = *screen.alphaAt(x, y);
      if (a == 0) return;
      Channels src = expand565(source(sx, sy));
      if (scaled) src = scale(src);
      // The brightness is already applied at this point, so full alpha can store the colour as it
      // is.
      if (a == 255) {
        store24(out, src);
        return;
      }
      Channels dst = load24(out);
      // Here the sum is divided once, so the same a = 128, s = 200, d = 100 gives 38300 / 255 =
      // 150, one more than the 16-bit path.
      auto mix = [&](uint8_t s, uint8_t d) { return static_cast<uint8_t>((s * a + d * (255 - a)) / 255); };
      store24(out, {mix(src.red, dst.red), mix(src.green, dst.green), mix(src.blue, dst.blue)});
    });
    return true;
  }
  return false;
}

bool drawBitmap24(ScreenSurface& screen, const PictureRecord& picture, const PictureClip& clip, int key) {
  Rgb24Source source{picture.pixels, picture.width};
  bool keyed = key >= 0;
  Channels keyColour = keyed ? fromColourValue(screen.palette().getColour(key)) : Channels{};
  if (screen.depth() == 16) {
    // On a 16-bit screen the comparison happens after packing, so near colours match too: a key of
    // (8, 8, 8) also leaves out (15, 11, 15). The 24-bit path needs all three bytes equal.
    uint16_t key565 = pack565(keyColour);
    forEachPixel(screen, clip, [&](uint8_t* out, int sx, int sy, int, int) {
      uint16_t p = pack565(source(sx, sy));
      if (!(keyed && p == key565)) store16(out, p);
    });
    return true;
  }
  if (screen.depth() == 24) {
    if (!keyed) {
      // Picture and screen both store blue, green, red, so whole rows can be copied.
      copyRows(screen, clip, picture.pixels, picture.width, 3);
      return true;
    }
    forEachPixel(screen, clip, [&](uint8_t* out, int sx, int sy, int, int) {
      Channels c = source(sx, sy);
      if (!(c.red == keyColour.red && c.green == keyColour.green && c.blue == keyColour.blue)) store24(out, c);
    });
    return true;
  }
  return false;
}

bool supportedScreen(const ScreenSurface& screen) {
  return screen.depth() == 8 || screen.depth() == 16 || screen.depth() == 24;
}

// An 8-bit indexed picture (PM or bitmap): its rows copied as they are onto
// an 8-bit screen when there is no key colour, else pixel by pixel through
// the index or the picture's palette.
bool drawIndexed8(ScreenSurface& screen, const PictureClip& clip, const PictureRecord& picture, int key) {
  // Copied bytes are palette indexes and need no conversion; a key colour rules this out because
  // single pixels must be skipped.
  if (screen.depth() == 8 && key < 0) {
    copyRows(screen, clip, picture.pixels, picture.width, 1);
    return true;
  }
  return drawIndexed<256>(
      screen, clip, IndexedSource{picture.pixels, picture.width}, key, [](uint8_t v) { return v; },
      [&](uint8_t v) { return pictureColour(picture.palette, v); });
}

}  // namespace

// Works out which part of the picture falls on the screen. At x = −20, a picture 100 wide on a
// 640-wide screen starts at source column 20 and screen column 0 with 80 columns; at x = 600 it
// starts at source column 0 with 40 columns.
PictureClip clipPicture(const PictureRecord& picture, int screenWidth, int screenHeight) {
  PictureClip clip;
  // Only pictures past the right or bottom edge are marked offScreen. One wholly to the left or
  // above gets zero columns or rows instead, so blitPicture treats it as drawn and still applies
  // its palette.
  if (picture.x >= screenWidth || picture.y >= screenHeight) {
    clip.offScreen = true;
    return clip;
  }
  // In 64 bits neither negating the lowest 32-bit position nor subtracting it from the screen size
  // can overflow.
  int64_t x = picture.x;
  int64_t y = picture.y;
  int64_t left = std::max<int64_t>(0, -x);
  int64_t top = std::max<int64_t>(0, -y);
  int64_t right = std::min<int64_t>(picture.width, screenWidth - x);
  int64_t bottom = std::min<int64_t>(picture.height, screenHeight - y);
  clip.sourceX = static_cast<int>(std::min<int64_t>(left, picture.width));
  clip.sourceY = static_cast<int>(std::min<int64_t>(top, picture.height));
  clip.screenX = static_cast<int>(std::max<int64_t>(x, 0));
  clip.screenY = static_cast<int>(std::max<int64_t>(y, 0));
  clip.columns = static_cast<int>(std::max<int64_t>(0, right - left));
  clip.rows = static_cast<int>(std::max<int64_t>(0, bottom - top));
  return clip;
}

// Returns false for a combination it cannot draw and true when there was merely nothing to show.
// Unsupported depths are therefore tested before offScreen in each case, so the answer does not
// depend on where the picture lies.
bool PictureDrawer::blitPicture(ScreenSurface& screen, const PictureRecord& picture, bool applyPalette,
                                int transparency, uint8_t brightness) const {
  // Missing pixels are accepted only for a picture without area, where no pixel would be read.
  if (!supportedScreen(screen) || (picture.pixels == nullptr && picture.width > 0 && picture.height > 0)) return false;
  PictureClip clip = clipPicture(picture, screen.width(), screen.height());
  bool drawn = false;
  bool paletteEvenOffScreen = false;
  bool opaqueOrKey = transparency >= kOpaque && transparency <= 255;
  // The drawing functions for indexed and 24-bit pictures take −1 as no key.
  int key = transparency >= 0 && transparency <= 255 ? transparency : -1;
  switch (picture.format) {
    case PictureFormat::Pm:
      if (picture.depth == 8) {
        if (!opaqueOrKey) return false;
        if (clip.offScreen) return true;
        drawn = drawIndexed8(screen, clip, picture, key);
      } else if (picture.depth == 16) {
        if (screen.depth() == 8) return false;
        if (clip.offScreen) return true;
        drawn = drawPm16(screen, picture, clip, transparency, brightness);
      } else {
        return false;
      }
      break;
    case PictureFormat::Planar: {
      if (!opaqueOrKey) return false;
      uint8_t bank = planarBank(picture);
      // An opaque planar picture on a 16- or 24-bit screen sets its palette even when it lies past
      // the edge; the other kinds return without touching the palette.
      paletteEvenOffScreen = key < 0 && screen.depth() != 8;
      if (clip.offScreen) {
        if (paletteEvenOffScreen && applyPalette) applyPicturePalette(screen, picture);
        return true;
      }
      // On an 8-bit screen the value is moved into the picture's bank, the same sixteen entries
      // that applyPicturePalette fills: bank 3 with value 5 gives index 53.
      drawn = drawIndexed<16>(
          screen, clip, PlanarSource{picture.pixels, picture.height}, key,
          [bank](uint8_t v) { return static_cast<uint8_t>(bank * 16 + v); },
          [&](uint8_t v) { return pictureColour(picture.palette, v); });
      break;
    }
    case PictureFormat::Bitmap:
      if (!opaqueOrKey) return false;
      if (picture.depth == 8) {
        if (clip.offScreen) return true;
        drawn = drawIndexed8(screen, clip, picture, key);
      } else if (picture.depth == 24) {
        if (screen.depth() == 8) return false;
        if (clip.offScreen) return true;
        drawn = drawBitmap24(screen, picture, clip, key);
      } else {
        return false;
      }
      break;
    default:
      return false;
  }
  if (!drawn) return false;
  if (applyPalette) applyPicturePalette(screen, picture);
  return true;
}

void PictureDrawer::applyPicturePalette(ScreenSurface& screen, const PictureRecord& picture) const {
  if (picture.palette == nullptr) return;
  PaletteState& palette = screen.palette();
  auto copy = [&](int first, int last, int from) {
    for (int i = first; i <= last; ++i) {
      Channels c = pictureColour(picture.palette, from + i - first);
      // setRGB skips protected static entries, so bank 0 on an 8-bit screen with protection on
      // changes only entries 10 to 15. In back mode the colours go to the back copies.
      palette.setRGB(i, c.red, c.green, c.blue);
    }
  };
  switch (picture.format) {
    case PictureFormat::Pm: {
      if (picture.depth != 8) return;
      // Bit i stands for the sixteen entries from 16 × i, with the first and last groups cut short
      // to spare the static entries. A mask of 0x0005 copies entries 10 to 15 and 32 to 47.
      uint16_t mask = picture.paletteMask;
      if (mask & 1) copy(10, 15, 10);
      for (int i = 1; i <= 14; ++i) {
        if (mask >> i & 1) copy(16 * i, 16 * i + 15, 16 * i);
      }
      if (mask & 0x8000) copy(240, 245, 240);
      return;
    }
    case PictureFormat::Planar: {
      int bank = planarBank(picture);
      copy(bank * 16, bank * 16 + 15, 0);
      return;
    }
    case PictureFormat::Bitmap:
      if (picture.depth != 8) return;
      copy(10, 245, 10);
      // Entry 255 becomes white whatever the picture's palette holds there, unless it is
      // protected.
      palette.setRGB(255, 255, 255, 255);
      return;
    default:
      return;
  }
}

void PictureDrawer::copyPictureAlpha(ScreenSurface& screen, const PictureRecord& picture) const {
  if (screen.depth() == 8 || picture.alpha == nullptr || !screen.hasAlphaPlane()) return;
  // The same clip as for the pixels puts each alpha byte at the screen position where the blend
  // looks for it. The plane outside the picture keeps its values.
  PictureClip clip = clipPicture(picture, screen.width(), screen.height());
  if (clip.offScreen || clip.columns <= 0) return;
  for (int r = 0; r < clip.rows; ++r) {
    const uint8_t* from = picture.alpha + static_cast<size_t>(clip.sourceY + r) * picture.width + clip.sourceX;
    std::memcpy(screen.alphaAt(clip.screenX, clip.screenY + r), from, static_cast<size_t>(clip.columns));
  }
}

}  // namespace vantor::graphics
