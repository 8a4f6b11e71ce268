/*
 * Pads with full-width blanks or drops leading digits, then maps each digit to its two-byte code.
 */
#include "text/number_display.h"

namespace vantor::text {

std::string fullWidthNumber(uint8_t n, uint16_t value) {
  const std::string digits = std::to_string(value);
  const size_t d = digits.size();
  const size_t width = n == 0 ? d : n;
  std::string out;
  for (size_t i = d; i < width; ++i) out += "\x81\x40";
  // For n = 2 and 123, i starts at 3 − 2 = 1, which leaves 23.
  for (size_t i = width < d ? d - width : 0; i < d; ++i) {
    out.push_back('\x82');
    // '7' gives 0x4F + 7 = 0x56.
    out.push_back(static_cast<char>(0x4F + (digits[i] - '0')));
  }
  return out;
}

}  // namespace vantor::text
