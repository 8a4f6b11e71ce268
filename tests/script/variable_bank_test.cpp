// Clearing the variables: whatever a game bound or set, clear leaves the
// bank as constructed, however often it runs.
#include "script/variable_bank.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace vantor::script {
namespace {

TEST(VariableBankTest, ClearUnbindsEveryBindingAGameMade) {
  VariableBank bank;
  // Bindings at both ends and in the middle, over two games.
  for (const std::initializer_list<uint16_t> numbers : {std::initializer_list<uint16_t>{0, 65535},
                                                         std::initializer_list<uint16_t>{300, 7, 40000}}) {
    for (const uint16_t n : numbers) bank.binding(n) = Binding{static_cast<uint16_t>(n + 1), 3, 9};
    bank.page(3).values.assign(4, 5);
    bank.set({0, 12}, 99);
    bank.clear();
    for (uint32_t n = 0; n < 65536; ++n) {
      const Binding& b = static_cast<const VariableBank&>(bank).binding(static_cast<uint16_t>(n));
      ASSERT_EQ(b.indexVariable | b.arrayPage | b.base, 0) << n;
    }
    EXPECT_EQ(bank.page(3).count(), 0u);
    EXPECT_EQ(bank.main(12), 0);
    EXPECT_EQ(bank.resolve(7), (VariableAddress{0, 7}));
  }
}

}  // namespace
}  // namespace vantor::script
