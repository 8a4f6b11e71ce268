/*
 * Stores 16-bit variables in pages and turns a variable number into the page and index it stands
 * for. Callers resolve a number first, then pass the address to get or set, which read 0 or write
 * nothing outside a page's values.
 */
#include "core/variable_bank.h"

namespace vantor::core {

// One binding for each 16-bit number, so the lookups below need no range check.
VariableBank::VariableBank() : bindings_(65536) {
  pages_[0].inUse = true;
  pages_[0].values.assign(kMainPageSize, 0);
}

uint16_t VariableBank::get(VariableAddress address) const {
  if (address.page >= kPageCount) return 0;
  const auto& values = pages_[address.page].values;
  return address.index < values.size() ? values[address.index] : 0;
}

void VariableBank::set(VariableAddress address, uint16_t value) {
  if (address.page >= kPageCount) return;
  auto& values = pages_[address.page].values;
  if (address.index < values.size()) values[address.index] = value;
}

// Array page 0 marks an unbound number, which is its own index on page 0. The index sum wraps at
// 65536.
VariableAddress VariableBank::resolve(uint16_t number) const {
  const Binding& b = bindings_[number];
  if (b.arrayPage == 0) return {0, number};
  return {b.arrayPage, static_cast<uint16_t>(main(b.indexVariable) + b.base)};
}

// Counts from the binding's base and leaves its index variable out.
VariableAddress VariableBank::arrayElement(uint16_t number, uint16_t element) const {
  const Binding& b = bindings_[number];
  if (b.arrayPage == 0) return {0, static_cast<uint16_t>(number + element)};
  return {b.arrayPage, static_cast<uint16_t>(b.base + element)};
}

}  // namespace vantor::core
