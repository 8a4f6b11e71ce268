#include "platform/sdl/glyph_ranges.h"

#include <algorithm>
#include <string>

#include "platform/utf8.h"

namespace vantor::platform {
namespace {

bool isLead(unsigned byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool isTrail(unsigned byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

void addCharacter(TextCodec& codec, const std::string& sjis, std::vector<uint32_t>& out) {
  bool invalid = false;
  std::string utf8 = codec.toUtf8(sjis, [&invalid](std::string&, uint8_t) { invalid = true; });
  if (invalid) return;
  uint32_t codePoint = singleCodePoint(utf8);
  bool privateUse = codePoint >= 0xE000 && codePoint <= 0xF8FF;  // the user-defined rows: no font has them
  if (codePoint >= 0x20 && codePoint <= 0xFFFF && !privateUse) out.push_back(codePoint);
}

}  // namespace

bool GlyphSet::add(std::string_view utf8) {
  bool added = false;
  size_t at = 0;
  char32_t c = 0;
  while (at < utf8.size()) {
    if (!nextUtf8(utf8, at, c)) {
      ++at;  // a byte that is not UTF-8 shows as nothing we could hold
      continue;
    }
    if (c >= 0xA0 && c <= 0xFFFF && codePoints_.insert(static_cast<uint32_t>(c)).second) added = true;
  }
  return added;
}

std::vector<uint16_t> GlyphSet::ranges() const {
  std::vector<uint16_t> out = {0x20, 0x7E};
  for (auto it = codePoints_.begin(); it != codePoints_.end();) {
    uint32_t first = *it;
    uint32_t last = first;
    for (++it; it != codePoints_.end() && *it == last + 1; ++it) last = *it;
    out.push_back(static_cast<uint16_t>(first));
    out.push_back(static_cast<uint16_t>(last));
  }
  out.push_back(0);
  return out;
}

uint32_t singleCodePoint(const std::string& utf8) {
  if (utf8.empty()) return 0;
  auto byte = [&utf8](size_t i) { return static_cast<uint8_t>(utf8[i]); };
  uint8_t first = byte(0);
  size_t length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || utf8.size() != length) return 0;
  if (length == 1) return first;
  uint32_t value = first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(i) & 0x3F);
  }
  return value;
}

GlyphRanges buildCp932GlyphRanges(TextCodec& codec) {
  std::vector<uint32_t> codePoints;
  for (unsigned byte = 0x20; byte <= 0xDF; ++byte) {
    if (byte <= 0x7E || byte >= 0xA1) addCharacter(codec, std::string(1, static_cast<char>(byte)), codePoints);
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isLead(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!isTrail(trail)) continue;
      std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      addCharacter(codec, pair, codePoints);
    }
  }
  std::sort(codePoints.begin(), codePoints.end());
  codePoints.erase(std::unique(codePoints.begin(), codePoints.end()), codePoints.end());

  GlyphRanges result;
  result.codePoints = codePoints.size();
  for (size_t i = 0; i < codePoints.size();) {
    size_t end = i;
    while (end + 1 < codePoints.size() && codePoints[end + 1] == codePoints[end] + 1) ++end;
    result.ranges.push_back(static_cast<uint16_t>(codePoints[i]));
    result.ranges.push_back(static_cast<uint16_t>(codePoints[end]));
    i = end + 1;
  }
  result.ranges.push_back(0);
  return result;
}

}  // namespace vantor::platform
