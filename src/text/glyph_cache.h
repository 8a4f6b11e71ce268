// Rendered glyphs of the font, kept so that each character of a face, size
// and weight is rendered once. Shift-JIS codes reach the rasterizer as
// Unicode through the text codec.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/font_rasterizer.h"
#include "platform/text_codec.h"

namespace vantor::text {

struct GlyphKey {
  platform::FontFace face = platform::FontFace::Gothic;
  int em = 16;
  bool bold = false;
};

class GlyphCache {
 public:
  static constexpr size_t kCapacity = 8192;

  GlyphCache(platform::FontRasterizer& fonts, platform::TextCodec& codec) : fonts_(fonts), codec_(codec) {}

  // The glyph of a one-byte code (0x00 to 0xFF) or a two-byte code
  // (lead << 8 | trail); null when it cannot be rendered.
  const platform::GlyphImage* glyph(const GlyphKey& key, uint16_t code);
  // Glyphs rendered so far (not counting cache hits).
  uint64_t renders() const { return renders_; }

 private:
  char32_t codePoint(uint16_t code);

  platform::FontRasterizer& fonts_;
  platform::TextCodec& codec_;
  std::unordered_map<uint64_t, platform::GlyphImage> glyphs_;
  uint64_t renders_ = 0;
};

}  // namespace vantor::text
