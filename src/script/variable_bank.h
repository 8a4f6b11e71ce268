// The scenario's unsigned 16-bit variables: page 0 (65 537 variables),
// array pages 1..256, and the 65 536 array bindings.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/zeroed_buffer.h"

namespace vantor::script {

inline constexpr int kPageCount = 257;
inline constexpr uint32_t kMainPageSize = 65537;

struct VariableAddress {
  uint16_t page = 0;
  uint16_t index = 0;
  bool operator==(const VariableAddress&) const = default;
};

struct Binding {
  uint16_t indexVariable = 0;
  uint16_t arrayPage = 0;  // 0: unbound
  uint16_t base = 0;
};

struct VariablePage {
  bool inUse = false;
  std::vector<uint16_t> values;  // count() == values.size(); 0 = no page
  uint32_t count() const { return static_cast<uint32_t>(values.size()); }
};

class VariableBank {
 public:
  VariableBank();

  // As constructed: every variable of page 0 is 0, no array page, no binding.
  void clear();

  // Addresses outside a page, or in a page that does not exist, read 0
  // and ignore writes.
  uint16_t get(VariableAddress address) const {
    if (address.page >= kPageCount) return 0;
    const auto& values = pages_[address.page].values;
    return address.index < values.size() ? values[address.index] : 0;
  }
  void set(VariableAddress address, uint16_t value) {
    if (address.page >= kPageCount) return;
    auto& values = pages_[address.page].values;
    if (address.index < values.size()) values[address.index] = value;
  }
  // The value of variable `number`, resolved. (Page 0 never holds fewer
  // than kMainPageSize values, so every number lies on it.)
  uint16_t value(uint16_t number) const {
    const Binding& b = bindings_[number];
    if (b.arrayPage != 0) [[unlikely]] return get({b.arrayPage, static_cast<uint16_t>(main(b.indexVariable) + b.base)});
    return pages_[0].values.data()[number];
  }
  // Where variable `number` is kept when no binding sends it to an array;
  // null when one does.
  uint16_t* unbound(uint16_t number) {
    return bindings_[number].arrayPage == 0 ? pages_[0].values.data() + number : nullptr;
  }
  const uint16_t* unbound(uint16_t number) const {
    return bindings_[number].arrayPage == 0 ? pages_[0].values.data() + number : nullptr;
  }
  // Where variable `number`, resolved, is kept, as find(resolve(number)).
  uint16_t* variable(uint16_t number) {
    const Binding& b = bindings_[number];
    if (b.arrayPage != 0) [[unlikely]] return find(resolve(number));
    return pages_[0].values.data() + number;
  }
  // Where the variable at `address` is kept; null where get reads 0 and
  // set is ignored.
  uint16_t* find(VariableAddress address) {
    if (address.page >= kPageCount) return nullptr;
    auto& values = pages_[address.page].values;
    return address.index < values.size() ? values.data() + address.index : nullptr;
  }
  uint16_t main(uint32_t index) const { return index < kMainPageSize ? pages_[0].values[index] : 0; }

  VariableAddress resolve(uint16_t number) const {
    const Binding& b = bindings_[number];
    if (b.arrayPage == 0) return {0, number};
    return {b.arrayPage, static_cast<uint16_t>(main(b.indexVariable) + b.base)};
  }
  VariableAddress arrayElement(uint16_t number, uint16_t element) const;

  // Marks the binding as possibly changed, for clear.
  Binding& binding(uint16_t number) {
    touchedBindings_.add(number);
    return bindings_[number];
  }
  const Binding& binding(uint16_t number) const { return bindings_[number]; }

  VariablePage& page(int number) { return pages_[number]; }
  const VariablePage& page(int number) const { return pages_[number]; }

 private:
  // The numbers from `first` to `last` may have been changed since the
  // last clear: clear sets only those back (a game binds a few).
  struct TouchedRange {
    uint32_t first = 1;
    uint32_t last = 0;
    void add(uint16_t number) {
      if (number < first) first = number;
      if (number > last) last = number;
    }
  };

  std::array<VariablePage, kPageCount> pages_;
  platform::ZeroedBuffer<Binding> bindings_;  // zero pages until bound
  TouchedRange touchedBindings_;
};

}  // namespace vantor::script
