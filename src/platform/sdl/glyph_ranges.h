// The characters the dialogs must be able to show: every character of
// code page 932, as Unicode ranges for the font atlas.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text_codec.h"

namespace vantor::platform {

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
