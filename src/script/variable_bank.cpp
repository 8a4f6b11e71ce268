#include "script/variable_bank.h"

namespace vantor::script {

VariableBank::VariableBank() : bindings_(65536) {
  pages_[0].inUse = true;
  pages_[0].values.assign(kMainPageSize, 0);
}

VariableAddress VariableBank::arrayElement(uint16_t number, uint16_t element) const {
  const Binding& b = bindings_[number];
  if (b.arrayPage == 0) return {0, static_cast<uint16_t>(number + element)};
  return {b.arrayPage, static_cast<uint16_t>(b.base + element)};
}

}  // namespace vantor::script
