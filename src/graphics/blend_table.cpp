#include "graphics/blend_table.h"

#include <new>

namespace vantor::graphics {

BlendTable::BlendTable() {
  try {
    cells_.resize(static_cast<size_t>(kSize) * kSize);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int a = 0; a < kSize; ++a) {
    for (int v = 0; v < kSize; ++v) cells_[static_cast<size_t>(a * kSize + v)] = static_cast<uint8_t>(a * v / 255);
  }
}

}  // namespace vantor::graphics
