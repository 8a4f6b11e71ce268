// A run of n variables from v: the variables v, v + 1, ... that lie on v's
// page. A run is cut at the page end (the main page's last variable is
// 65 536); it never wraps to the page start. Every command that reads or
// writes several variables from one reference goes through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "script/variable_bank.h"

namespace vantor::script {

class VariableRun {
 public:
  VariableRun(VariableBank& bank, VariableAddress first, uint32_t count) {
    if (first.page >= kPageCount) return;
    VariablePage& page = bank.page(first.page);
    if (first.index >= page.count()) return;
    values_ = page.values.data() + first.index;
    size_ = std::min(count, page.count() - first.index);
  }

  // The variables of the run that exist (at most the count asked for).
  uint32_t size() const { return size_; }
  // True when all `count` variables asked for lie on the page.
  bool whole(uint32_t count) const { return size_ == count; }

  // Reads 0 and ignores writes past the cut.
  uint16_t get(uint32_t k) const { return k < size_ ? values_[k] : 0; }
  void set(uint32_t k, uint16_t value) {
    if (k < size_) values_[k] = value;
  }
  // The run's variables as one array of size() values.
  uint16_t* begin() { return values_; }
  uint16_t* end() { return values_ + size_; }

  // Stores values from the first variable on, as many as the run holds.
  template <typename T>
  void store(const T* values, uint32_t count) {
    for (uint32_t k = 0; k < std::min(count, size_); ++k) values_[k] = static_cast<uint16_t>(values[k]);
  }
  void store(std::initializer_list<uint32_t> values) { store(values.begin(), static_cast<uint32_t>(values.size())); }

 private:
  uint16_t* values_ = nullptr;
  uint32_t size_ = 0;
};

}  // namespace vantor::script
