/*
 * Sets up and resets the scenario's variable store, and turns a variable number plus an element
 * number into an address, which get, set and find check against the page size.
 */
#include "script/variable_bank.h"

#include <cstring>
#include <type_traits>

namespace vantor::script {

VariableBank::VariableBank() : bindings_(65536) {
  pages_[0].inUse = true;
  pages_[0].values.assign(kMainPageSize, 0);
}

void VariableBank::clear() {
  // Whole blocks at once (every binding's fields are 0 when unbound).
  static_assert(std::is_trivially_copyable_v<Binding>);
  std::memset(pages_[0].values.data(), 0, pages_[0].values.size() * sizeof(uint16_t));
  for (int n = 1; n < kPageCount; ++n) {
    if (pages_[n].inUse || !pages_[n].values.empty()) pages_[n] = VariablePage{};
  }
  // The range starts as 1 to 0, so with nothing touched this is skipped; touching 7 alone gives 1
  // to 7.
  if (touchedBindings_.first <= touchedBindings_.last) {
    std::memset(static_cast<void*>(bindings_.data() + touchedBindings_.first), 0,
                (touchedBindings_.last - touchedBindings_.first + 1) * sizeof(Binding));
  }
  touchedBindings_ = TouchedRange{};
}

VariableAddress VariableBank::arrayElement(uint16_t number, uint16_t element) const {
  const Binding& b = bindings_[number];
  if (b.arrayPage == 0) return {0, static_cast<uint16_t>(number + element)};
  // Unlike resolve, the index variable is not added.
  return {b.arrayPage, static_cast<uint16_t>(b.base + element)};
}

}  // namespace vantor::script
