// T[a][v] = floor(a × v / 255) for a, v in 0 to 255: 16-bit blending and
// brightness scaling read it instead of dividing per channel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor::graphics {

class BlendTable {
 public:
  static constexpr int kSize = 256;

  BlendTable();
  // Absent only when its block could not be had.
  bool present() const { return cells_ != nullptr; }
  // Row a: the products of a with every v.
  const uint8_t* row(int a) const { return cells_ + static_cast<std::size_t>(a & 0xFF) * kSize; }
  uint8_t at(int a, int v) const { return row(a)[v & 0xFF]; }

 private:
  // The process's one table, read by every screen.
  const uint8_t* cells_ = nullptr;
};

}  // namespace vantor::graphics
