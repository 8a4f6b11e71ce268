/*
 * Looks a glyph up by its code and key, and on a miss converts the code to Unicode, renders it and
 * stores the image. A failed render is not stored, so the next call tries again.
 */
#include "text/glyph_cache.h"

#include <string>

namespace vantor::text {
namespace {

// The first code point of UTF-8 text; 0 when there is none.
char32_t firstCodePoint(const std::string& utf8) {
  if (utf8.empty()) return 0;
  const auto lead = static_cast<uint8_t>(utf8[0]);
  int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || static_cast<int>(utf8.size()) < length) return 0;
  // The mask strips the length bits from the lead byte: for three bytes it is 0x7F >> 3 = 0x0F,
  // and E3 81 82 becomes 0x3042.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) value = value << 6 | (static_cast<uint8_t>(utf8[static_cast<size_t>(i)]) & 0x3F);
  return value;
}

}  // namespace

char32_t GlyphCache::codePoint(uint16_t code) {
  std::string sjis;
  if (code > 0xFF) sjis.push_back(static_cast<char>(code >> 8));
  sjis.push_back(static_cast<char>(code & 0xFF));
  return firstCodePoint(codec_.toUtf8(sjis));
}

const platform::GlyphImage* GlyphCache::glyph(const GlyphKey& key, uint16_t code) {
  // Code in bits 0 to 15, em in 16 to 31, bold in 32, face from 33 up. The em must fit 16 bits or
  // it would run into the others.
  const uint64_t id = static_cast<uint64_t>(code) | static_cast<uint64_t>(key.em) << 16 |
                      static_cast<uint64_t>(key.bold) << 32 | static_cast<uint64_t>(key.face) << 33;
  auto found = glyphs_.find(id);
  if (found != glyphs_.end()) return &found->second;
  platform::GlyphImage image;
  if (!fonts_.renderGlyph(key.face, key.em, key.bold, codePoint(code), image)) return nullptr;
  ++renders_;
  // Emptying the map ends the life of the images returned earlier, so a caller has to finish with
  // one glyph before asking for the next.
  if (glyphs_.size() >= kCapacity) glyphs_.clear();
  return &glyphs_.emplace(id, std::move(image)).first->second;
}

}  // namespace vantor::text
