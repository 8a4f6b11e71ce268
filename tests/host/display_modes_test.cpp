// The display mode chosen for a wanted size: the first that holds it,
// replaced only by one smaller in both directions.
#include "host/display_modes.h"

#include <gtest/gtest.h>

namespace vantor::host {
namespace {

using platform::Size;

TEST(DisplayModesTest, AModeReplacesTheBestOnlyWhenNoLargerEitherWay) {
  struct Case {
    std::vector<Size> modes;
    std::optional<Size> chosen;
  };
  const Size wanted{640, 400};
  for (const Case& c : {
           // 640x480 first, then 640x400 replaces it; listed the other way
           // round 640x480 is not taken.
           Case{{{640, 480}, {800, 600}, {640, 400}}, Size{640, 400}},
           Case{{{640, 400}, {640, 480}}, Size{640, 400}},
           Case{{{800, 480}, {640, 600}}, Size{800, 480}},
           Case{{{1024, 768}, {800, 600}}, Size{800, 600}},
           Case{{{320, 200}, {640, 399}}, std::nullopt},
           Case{{}, std::nullopt},
       }) {
    const std::optional<Size> chosen = chooseDisplayMode(c.modes, wanted, true);
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
    if (chosen) {
      EXPECT_EQ(chosen->width, c.chosen->width);
      EXPECT_EQ(chosen->height, c.chosen->height);
    }
  }
}

// Applying starts from 9999 × 9999: a mode that large is never taken then.
TEST(DisplayModesTest, ApplyingIgnoresModesOfTenThousandPixels) {
  EXPECT_FALSE(chooseDisplayMode({{10000, 10000}}, {640, 400}, true).has_value());
  ASSERT_TRUE(chooseDisplayMode({{10000, 10000}}, {640, 400}, false).has_value());
}

TEST(DisplayModesTest, WithoutAModeTheFullScreenClientIsTheImage) {
  const Size size = fullScreenSize({{320, 240}}, {640, 400});
  EXPECT_EQ(size.width, 640);
  EXPECT_EQ(size.height, 400);
}

}  // namespace
}  // namespace vantor::host
