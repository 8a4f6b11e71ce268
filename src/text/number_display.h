// 'H': a number as full-width digits for the message text.
#pragma once

#include <cstdint>
#include <string>

namespace vantor::text {

// `value` in unsigned decimal, d digits. n = 0 takes n = d; n > d puts
// n − d full-width blanks first; n < d keeps the last n digits. Every digit
// becomes "０" to "９".
std::string fullWidthNumber(uint8_t n, uint16_t value);

}  // namespace vantor::text
