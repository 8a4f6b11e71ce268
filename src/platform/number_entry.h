// The number field of the number input dialog: an up-down control over a
// range that wraps at both ends, and the check of a typed entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantor::platform {

struct NumberRange {
  uint16_t minimum = 0;
  uint16_t maximum = 0;
  // The range as the control uses it, whichever bound is given first.
  uint16_t low() const { return minimum < maximum ? minimum : maximum; }
  uint16_t high() const { return minimum < maximum ? maximum : minimum; }
};

// One step up (+1) or down (-1) from `value`, wrapping past either end.
uint16_t stepNumber(NumberRange range, uint16_t value, int direction);

// A typed entry: decimal digits with blanks around them, within the range;
// nullopt otherwise (the dialog then stays open).
std::optional<uint16_t> parseNumberEntry(std::string_view text, NumberRange range);

}  // namespace vantor::platform
