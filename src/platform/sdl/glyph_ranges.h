// The characters a font atlas of ours holds, as Unicode ranges: those of
// the texts it is to show, or every character of code page 932.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "platform/text_codec.h"

namespace vantor::platform {

// The characters of the texts an atlas is to show, grown as texts arrive;
// printable ASCII is always in.
class GlyphSet {
 public:
  // Adds the characters of `utf8` (those above U+FFFF, which the atlas
  // cannot hold, and controls are left out); true when one was new.
  bool add(std::string_view utf8);
  size_t size() const { return codePoints_.size(); }
  bool holds(uint32_t codePoint) const {
    return (codePoint >= 0x20 && codePoint <= 0x7E) || codePoints_.count(codePoint) != 0;
  }
  // Pairs of first and last code point ending with a 0, the atlas's form.
  std::vector<uint16_t> ranges() const;

 private:
  std::set<uint32_t> codePoints_;  // beyond printable ASCII
};

struct GlyphRanges {
  // Pairs of first and last code point, ending with a single 0 (the form
  // the font atlas takes); code points above U+FFFF are left out.
  std::vector<uint16_t> ranges;
  size_t codePoints = 0;  // distinct code points covered
};

// Converts each printable single byte (0x20-0x7E, 0xA1-0xDF) and each
// lead/trail pair through `codec`; pairs without a Unicode form, and the
// user-defined rows (private-use code points, which no font has), are skipped.
GlyphRanges buildCp932GlyphRanges(TextCodec& codec);

// The code point of the single UTF-8 character in `utf8`, or 0 when it is
// not exactly one well-formed character.
uint32_t singleCodePoint(const std::string& utf8);

}  // namespace vantor::platform
