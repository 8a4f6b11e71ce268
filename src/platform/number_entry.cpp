/*
 * Steps a number through a range with wrap-around and checks a typed number against the same kind
 * of range.
 */
#include "platform/number_entry.h"

namespace vantor::platform {

uint16_t stepNumber(NumberRange range, uint16_t value, int direction) {
  const uint16_t low = range.low();
  const uint16_t high = range.high();
  // A value outside the range enters at an end: in 1 to 8, stepping 20 up gives 1 and down gives
  // 8.
  if (value < low || value > high) return direction > 0 ? low : high;
  if (direction > 0) return value == high ? low : static_cast<uint16_t>(value + 1);
  if (direction < 0) return value == low ? high : static_cast<uint16_t>(value - 1);
  return value;
}

std::optional<uint16_t> parseNumberEntry(std::string_view text, NumberRange range) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::nullopt;
  size_t end = text.find_last_not_of(' ') + 1;
  uint32_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Checked after each digit, so value stays below 655360 and can't overflow.
    if (value > 0xFFFF) return std::nullopt;
  }
  if (value < range.low() || value > range.high()) return std::nullopt;
  return static_cast<uint16_t>(value);
}

}  // namespace vantor::platform
