// The 256 floating-point registers of the 'ND' calculator. A register
// number above 255 names no register: it reads 0 and writes are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantor::core {

inline constexpr int kFloatRegisterCount = 256;

class FloatRegisters {
 public:
  double get(uint16_t n) const { return n < kFloatRegisterCount ? values_[n] : 0.0; }
  void set(uint16_t n, double value) {
    if (n < kFloatRegisterCount) values_[n] = value;
  }

 private:
  std::array<double, kFloatRegisterCount> values_{};
};

// The value as the C format "%g" writes it.
std::string formatShortest(double value);
// A number read from the start of `text` (leading blanks skipped) as the C
// format "%le" reads it; nullopt when nothing can be read.
std::optional<double> parseNumber(std::string_view text);
// The low 16 bits of the value truncated toward zero; values without an
// integer part (infinities, not-a-number) give 0.
uint16_t low16Truncated(double value);

}  // namespace vantor::core
