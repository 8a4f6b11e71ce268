/*
 * Gathers the characters that texts need and turns them into the zero-ended first and last pairs
 * ImGui builds an atlas from.
 */
#include "platform/sdl/glyph_ranges.h"

#include "platform/utf8.h"

namespace vantor::platform {

bool GlyphSet::add(std::string_view utf8) {
  bool added = false;
  size_t at = 0;
  char32_t c = 0;
  while (at < utf8.size()) {
    if (!nextUtf8(utf8, at, c)) {
      ++at;  // a byte that is not UTF-8 shows as nothing we could hold
      continue;
    }
    // ASCII is skipped because ranges() starts with it; above 0xFFFF a character would not fit the
    // 16-bit pairs.
    if (c >= 0xA0 && c <= 0xFFFF && codePoints_.insert(static_cast<uint32_t>(c)).second) added = true;
  }
  return added;
}

std::vector<uint16_t> GlyphSet::ranges() const {
  std::vector<uint16_t> out = {0x20, 0x7E};
  for (auto it = codePoints_.begin(); it != codePoints_.end();) {
    uint32_t first = *it;
    uint32_t last = first;
    // 0x3042, 0x3043 and 0x3046 give the pairs 0x3042-0x3043 and 0x3046-0x3046.
    for (++it; it != codePoints_.end() && *it == last + 1; ++it) last = *it;
    out.push_back(static_cast<uint16_t>(first));
    out.push_back(static_cast<uint16_t>(last));
  }
  out.push_back(0);
  return out;
}

}  // namespace vantor::platform
