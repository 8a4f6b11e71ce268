/*
 * Converts register values to and from text, and down to the 16 bits of a script variable.
 */
#include "core/float_registers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vantor::core {

std::string formatShortest(double value) {
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%g", value);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1)
               : std::string();
}

std::optional<double> parseNumber(std::string_view text) {
  std::string copy(text);
  const char* begin = copy.c_str();
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  return value;
}

uint16_t low16Truncated(double value) {
  if (!std::isfinite(value)) return 0;
  double m = std::fmod(std::trunc(value), 65536.0);
  // fmod keeps the sign, so negatives are moved up into 0 to 65535: -1 gives 65535, while 70000
  // gives 4464.
  if (m < 0) m += 65536.0;
  return static_cast<uint16_t>(m);
}

}  // namespace vantor::core
