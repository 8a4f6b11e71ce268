/*
 * Checks that the table holds a * v / 255 rounded down, read through both at() and row().
 */
#include "graphics/blend_table.h"

#include <gtest/gtest.h>

namespace vantor::graphics {
namespace {

TEST(BlendTableTest, HoldsTheFlooredProducts) {
  BlendTable table;
  ASSERT_TRUE(table.present());
  struct Case {
    int a, v, product;
  };
  for (Case c : {Case{0, 200, 0}, Case{255, 200, 200}, Case{128, 255, 128}, Case{128, 1, 0}, Case{254, 254, 253},
                 Case{255, 255, 255}}) {
    EXPECT_EQ(table.at(c.a, c.v), c.product) << c.a << " x " << c.v;
  }
  // 3 * 85 is exactly 255, the smallest product that gives 1.
  EXPECT_EQ(table.row(3)[85], 1);
}

}  // namespace
}  // namespace vantor::graphics
