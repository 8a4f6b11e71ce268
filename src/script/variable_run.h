// A run of n variables from v: the variables v, v + 1, ... that lie on v's
// page. A run is cut at the page end; it never wraps to the page start.
// Every command that reads or writes several variables from one reference
// goes through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "script/variable_bank.h"

namespace vantor::script {

class VariableRun {
 public:
  VariableRun(VariableBank& bank, VariableAddress first, uint32_t count) : bank_(bank), first_(first) {
    const uint32_t size = first.page < kPageCount ? std::min<uint32_t>(bank.page(first.page).count(), 65536) : 0;
    const uint32_t room = size > first.index ? size - first.index : 0;
    size_ = std::min(count, room);
  }

  // The variables of the run that exist (at most the count asked for).
  uint32_t size() const { return size_; }
  bool whole(uint32_t count) const { return size_ >= count; }

  // Reads 0 and ignores writes past the cut.
  uint16_t get(uint32_t k) const { return k < size_ ? bank_.get(at(k)) : 0; }
  void set(uint32_t k, uint16_t value) {
    if (k < size_) bank_.set(at(k), value);
  }
  // The run's variables as one array (null when the run is empty).
  uint16_t* data() { return size_ > 0 ? &bank_.page(first_.page).values[first_.index] : nullptr; }

  // Stores values from the first variable on, as many as the run holds.
  template <typename T>
  void store(const T* values, uint32_t count) {
    for (uint32_t k = 0; k < std::min(count, size_); ++k) bank_.set(at(k), static_cast<uint16_t>(values[k]));
  }
  void store(std::initializer_list<uint32_t> values) { store(values.begin(), static_cast<uint32_t>(values.size())); }

 private:
  VariableAddress at(uint32_t k) const { return {first_.page, static_cast<uint16_t>(first_.index + k)}; }

  VariableBank& bank_;
  VariableAddress first_;
  uint32_t size_ = 0;
};

}  // namespace vantor::script
