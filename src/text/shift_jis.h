// Character classes of Shift-JIS text: a byte below 0x80 or from 0xA1 to
// 0xDF (ASCII and half-width katakana) is a character by itself; every
// other byte leads a two-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantor::text {

inline bool isLeadByte(uint8_t b) { return b >= 0x80 && !(b >= 0xA1 && b <= 0xDF); }

// Bytes of the character at `at`: 1 or 2 (a lead byte at the very end
// counts 1: it has no partner).
inline size_t characterLength(std::string_view text, size_t at) {
  return isLeadByte(static_cast<uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

}  // namespace vantor::text
