/*
 * Holds the logical font and the text colour, and draws Shift-JIS strings with them into the
 * screen's pixels. drawString walks the bytes and moves the pen by nominal cells; drawCharacter
 * gets the glyph from the cache under the current key. The pixels are then set by depth: through
 * the 1-bit glyph surface at 8 bits, directly at 16 and 24. Without a font the pen still moves but
 * nothing is drawn. Nothing is presented here either, so that is left to the caller.
 */
#include "text/text_facet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "graphics/graphics_context.h"
#include "text/shift_jis.h"

namespace vantor::text {
namespace {

// Well below the int limit, which leaves room to add glyph offsets and cell sizes to a pen
// position in int.
constexpr int64_t kFarAway = 1 << 28;

}  // namespace

// Only an exact match selects Mincho; other names, the empty one included, give Gothic.
platform::FontFace faceOf(std::string_view faceName) {
  return faceName == kMinchoFaceName ? platform::FontFace::Mincho : platform::FontFace::Gothic;
}

TextFacet::TextFacet(platform::FontRasterizer& fonts, platform::TextCodec& codec)
    : fonts_(fonts), glyphs_(fonts, codec) {}

// The description is stored and the font counted as made before the face is opened, so the result
// tells only whether openFace succeeded.
bool TextFacet::createFont(const FontDescription& description, std::string& error) {
  description_ = description;
  remakeFont();
  fontSize_ = description.height;
  return fonts_.openFace(faceOf(description_.face()), error);
}

// Builds no font object: currentKey() works the glyph key out of description_ at each draw, so a
// flag and a counter are enough.
void TextFacet::remakeFont() {
  hasFont_ = true;
  ++fontMakes_;
}

// The description stays, so a later remakeFont() brings the same font back.
void TextFacet::releaseFont() { hasFont_ = false; }

void TextFacet::reset() {
  description_ = FontDescription::standard();
  hasFont_ = false;
  fontSize_ = 32;
  textColour_ = 255;
  std::fill(std::begin(colourBytes_), std::end(colourBytes_), 0);
  fontMakes_ = 0;
  stringsDrawn_ = 0;
  marker_ = KeyWaitMarker();
}

bool TextFacet::setFace(std::string_view name) {
  if (name.empty() || name.front() == 0) return false;
  // At most 31 bytes are taken, so the 32-byte field keeps its closing zero.
  const size_t length = std::min(name.size(), FontDescription::kFaceNameSize - 1);
  std::memcpy(description_.faceName.data(), name.data(), length);
  // The rest of the field is cleared so that a shorter name stands alone.
  std::fill(description_.faceName.begin() + static_cast<std::ptrdiff_t>(length), description_.faceName.end(), 0);
  remakeFont();
  return true;
}

void TextFacet::setSize(int h) {
  if (h == description_.height) return;
  description_.height = h;
  description_.width = 0;
  remakeFont();
  // fontSize_ is the advance of a two-byte character, and half of it that of a one-byte one, so it
  // has to follow the height.
  fontSize_ = h;
}

void TextFacet::setWeight(int weight) {
  if (weight == description_.weight) return;
  description_.weight = weight;
  remakeFont();
}

void TextFacet::setTextColour(graphics::GraphicsContext& context, uint8_t index) {
  // The index is all an 8-bit screen needs. For deeper screens the colour is packed now, so a
  // later palette change reaches the text only when this is called again.
  textColour_ = index;
  const graphics::ScreenSurface& screen = context.screen();
  if (screen.depth() == 8) return;
  const uint32_t value = screen.palette().getColour(index);  // 0x00BBGGRR
  const int red = value & 0xFF;
  const int green = (value >> 8) & 0xFF;
  const int blue = (value >> 16) & 0xFF;
  if (screen.depth() == 16) {
    // Five bits red, six green, five blue: 255, 128, 0 packs to 0xFC00 and is stored low byte
    // first, as 00 FC.
    const auto packed = static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
    colourBytes_[0] = static_cast<uint8_t>(packed);
    colourBytes_[1] = static_cast<uint8_t>(packed >> 8);
  } else {
    colourBytes_[0] = static_cast<uint8_t>(blue);
    colourBytes_[1] = static_cast<uint8_t>(green);
    colourBytes_[2] = static_cast<uint8_t>(red);
  }
}

GlyphKey TextFacet::currentKey() const {
  GlyphKey key;
  key.face = faceOf(description_.face());
  // The height is the em; a negative height names it the same way.
  const int32_t height = description_.height;
  // INT32_MIN has no positive counterpart, and negating it would overflow, so it is replaced by
  // the largest value.
  key.em = height < 0 ? (height == INT32_MIN ? INT32_MAX : -height) : height;
  key.bold = description_.weight >= 600;
  return key;
}

// Returns how far the pen moved, not the width of the ink: at size 16, one ASCII letter and one
// two-byte character give 8 + 16 = 24. Characters that are not drawn count too.
int TextFacet::drawString(graphics::GraphicsContext& context, int x, int y, std::string_view sjis) {
  ++stringsDrawn_;
  // Wide enough for any text; pens that leave the int range draw nothing.
  int64_t advance = 0;
  const int half = fontSize_ / 2;
  // The sum is made in 64 bits and tested first, so the casts of advance to int below are reached
  // only with values that fit.
  auto visible = [&] { return std::abs(static_cast<int64_t>(x) + advance) < kFarAway && std::abs(y) < kFarAway; };
  for (size_t at = 0; at < sjis.size();) {
    const auto lead = static_cast<uint8_t>(sjis[at]);
    if (lead == 0) break;  // the text ends at a zero byte
    if (!isLeadByte(lead)) {
      if (visible()) drawCharacter(context, x + static_cast<int>(advance), y, lead, half);
      advance += half;
      ++at;
      continue;
    }
    // A lead byte without its partner is taken with the end of the text:
    // the cell is spent, nothing is drawn.
    if (at + 1 < sjis.size() && sjis[at + 1] != 0 && visible()) {
      drawCharacter(context, x + static_cast<int>(advance), y,
                    static_cast<uint16_t>(lead << 8 | static_cast<uint8_t>(sjis[at + 1])), fontSize_);
    }
    advance += fontSize_;
    // For a lead byte at the very end this goes one past the size, which the loop test still
    // catches.
    at += 2;
  }
  return static_cast<int>(std::clamp<int64_t>(advance, INT32_MIN, INT32_MAX));
}

void TextFacet::drawCharacter(graphics::GraphicsContext& context, int x, int y, uint16_t code, int cell) {
  if (!hasFont_ || !context.screen().created()) return;
  const GlyphKey key = currentKey();
  if (key.em < 1 || key.em > platform::FontRasterizer::kMaxEm) return;
  const platform::GlyphImage* glyph = glyphs_.glyph(key, code);
  // A glyph that failed to render and one without pixels both end here; drawString moves the pen
  // on all the same.
  if (glyph == nullptr || glyph->width == 0 || glyph->height == 0) return;
  switch (context.screen().depth()) {
    case 8: drawThroughGlyphSurface(context, x, y, *glyph, cell); break;
    case 16:
    case 24: drawDirect(context, x, y, *glyph); break;
    default: break;
  }
}

// The 8-bit path: the glyph is set into the 1-bit glyph surface at (0, 0),
// then every set bit of the measured cell becomes the palette index.
void TextFacet::drawThroughGlyphSurface(graphics::GraphicsContext& context, int x, int y,
                                        const platform::GlyphImage& glyph, int cell) {
  graphics::ScreenSurface& screen = context.screen();
  graphics::Surface& glyphSurface = context.glyphSurface();
  if (!glyphSurface.created()) return;
  // The smaller dimension limits both w and h, so neither the rows nor the columns below can leave
  // the glyph surface.
  const int side = std::min(glyphSurface.width(), glyphSurface.height());
  // Measure: the nominal cell, widened to whatever the glyph covers.
  int w = std::max({cell, glyph.left + glyph.width, 0});
  int h = std::max({fontSize_, glyph.top + glyph.height, 0});
  // Clips at the right and bottom: on a screen 640 wide, x = 630 cuts a width of 16 to 10. A cell
  // wholly beyond the edge ends with w or h at 0 or less and is dropped.
  if (x + w > screen.width()) w = screen.width() - x;
  if (y + h > screen.height()) h = screen.height() - y;
  w = std::min(w, side);
  h = std::min(h, side);
  if (w <= 0 || h <= 0) return;
  // The surface is shared by all glyphs, so bits left by the one before would be drawn again.
  // Clearing h rows is enough, as no others are read back.
  for (int r = 0; r < h; ++r) std::memset(glyphSurface.row(r), 0, static_cast<size_t>(glyphSurface.pitch()));
  for (int r = 0; r < glyph.height; ++r) {
    const int gy = glyph.top + r;
    if (gy < 0 || gy >= h) continue;
    uint8_t* target = glyphSurface.row(gy);
    for (int c = 0; c < glyph.width; ++c) {
      const int gx = glyph.left + c;
      if (gx < 0 || gx >= w || !glyph.bit(c, r)) continue;
      // The leftmost pixel is the high bit: gx = 10 sets 0x20 in byte 1.
      target[gx / 8] |= static_cast<uint8_t>(0x80 >> (gx % 8));
    }
  }
  // Clips at the top and left: x = −3 starts at column 3, so x + c begins at 0.
  const int firstRow = std::max(0, -y);
  const int firstColumn = std::max(0, -x);
  for (int r = firstRow; r < h; ++r) {
    const uint8_t* bits = glyphSurface.row(r);
    uint8_t* pixels = screen.row(y + r);
    for (int c = firstColumn; c < w; ++c) {
      // Clear bits are skipped, so the picture behind the text shows through.
      if ((bits[c / 8] >> (7 - c % 8)) & 1) pixels[x + c] = textColour_;
    }
  }
}

// 16- and 24-bit screens: the glyph's set bits in the text colour.
void TextFacet::drawDirect(graphics::GraphicsContext& context, int x, int y, const platform::GlyphImage& glyph) {
  graphics::ScreenSurface& screen = context.screen();
  const int bytes = screen.bytesPerPixel();
  for (int r = 0; r < glyph.height; ++r) {
    const int sy = y + glyph.top + r;
    // Clipping is done pixel by pixel against the screen, not the text slot, so a glyph may hang
    // over an edge.
    if (sy < 0 || sy >= screen.height()) continue;
    for (int c = 0; c < glyph.width; ++c) {
      const int sx = x + glyph.left + c;
      if (sx < 0 || sx >= screen.width() || !glyph.bit(c, r)) continue;
      // Copies what setTextColour packed for the depth it found then; after a change of depth the
      // colour must be set again before drawing.
      std::memcpy(screen.pixelAddress(sx, sy), colourBytes_, static_cast<size_t>(bytes));
    }
  }
}

}  // namespace vantor::text
