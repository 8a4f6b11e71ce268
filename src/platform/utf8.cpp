/*
 * Converts between code points and UTF-8 bytes, one character per call, with no state kept between
 * calls.
 */
#include "platform/utf8.h"

namespace vantor::platform {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+3042 becomes E3 81 82: the top 4 bits go into the lead byte, then two groups of 6 follow.
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool nextUtf8(std::string_view text, size_t& at, char32_t& c) {
  if (at >= text.size()) return false;
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length;
  char32_t value;
  // The smallest value that needs this length. The bytes C0 80 decode to 0, below 0x80, and so are
  // refused as overlong.
  char32_t minimum;
  if (lead < 0x80) {
    c = lead;
    ++at;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return false;
  }
  if (at + length > text.size()) return false;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    value = value << 6 | (next & 0x3Fu);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  // `c` and `at` are written only after the checks have passed, so a failed call leaves both as
  // they were.
  c = value;
  at += length;
  return true;
}

}  // namespace vantor::platform
