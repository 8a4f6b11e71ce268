/*
 * Builds the product table on first use and hands each BlendTable a pointer into it, so the
 * objects share one block and own nothing.
 */
#include "graphics/blend_table.h"

#include <new>
#include <vector>

namespace vantor::graphics {

namespace {

// Computed once and never changed; every screen reads it.
const std::vector<uint8_t>& products() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> cells(static_cast<size_t>(BlendTable::kSize) * BlendTable::kSize);
    for (int a = 0; a < BlendTable::kSize; ++a) {
      for (int v = 0; v < BlendTable::kSize; ++v) {
        // Division rounds down: 128 × 128 / 255 gives 64, and row 255 returns v itself.
        cells[static_cast<size_t>(a * BlendTable::kSize + v)] = static_cast<uint8_t>(a * v / 255);
      }
    }
    return cells;
  }();
  return table;
}

}  // namespace

BlendTable::BlendTable() {
  // A failed allocation leaves the static uninitialised, so a later BlendTable tries again.
  try {
    cells_ = products().data();
  } catch (const std::bad_alloc&) {
    cells_ = nullptr;
  }
}

}  // namespace vantor::graphics
