// The pure parts of the SDL backend: scale choice, letterbox placement,
// pointer mapping, the once-per-millisecond look, key codes, glyph ranges.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/glyph_ranges.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/look_gate.h"
#include "platform/sdl/window_geometry.h"

namespace vantor::platform {
namespace {

// Every expected value below follows from this size: 1280x800 is exactly twice it, and one row or
// column less falls back to a factor of 1.
constexpr Size kGame{640, 400};

// A request of 0 leaves the choice to the desktop size. Any other request is an upper bound, cut
// down to what fits.
struct ScaleCase {
  int requested;
  Size usable;
  int expected;
};

class ScaleChoice : public ::testing::TestWithParam<ScaleCase> {};

// The tighter axis decides. For 2560x1400 the width allows 2560 / 640 = 4, the height only 1400 /
// 400 = 3.5, so the result is 3.
TEST_P(ScaleChoice, PicksTheLargestFactorThatFits) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(chooseScale(c.requested, kGame, c.usable), c.expected);
}

// The factor never drops below 1, even where the desktop is smaller than the image (600x380). A
// usable size of 0x0 must be told apart from a tiny desktop, since there a request of 3 stands
// uncut.
INSTANTIATE_TEST_SUITE_P(Desktops, ScaleChoice,
                         ::testing::Values(ScaleCase{0, {1024, 768}, 1}, ScaleCase{0, {1280, 800}, 2},
                                           ScaleCase{0, {1280, 799}, 1},  // one row short of 2
                                           ScaleCase{0, {1920, 1040}, 2}, ScaleCase{0, {2560, 1400}, 3},
                                           ScaleCase{0, {3840, 2120}, 5}, ScaleCase{0, {600, 380}, 1},
                                           ScaleCase{0, {0, 0}, 1},       // no desktop information
                                           ScaleCase{3, {1280, 1024}, 2},  // --scale 3 cut to what fits
                                           ScaleCase{3, {1024, 768}, 1},
                                           ScaleCase{2, {1280, 800}, 2},
                                           ScaleCase{3, {0, 0}, 3},  // no desktop information: as asked
                                           ScaleCase{1, {3840, 2160}, 1}));

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct PlaceCase {
  const char* name;
  Size output;
  bool integerOnly;
  Placement expected;
};

class ImagePlacement : public ::testing::TestWithParam<PlaceCase> {};

// For 1920x1080 the whole factor is 2 and the spare room is halved: (1920 - 1280) / 2 = 320 and
// (1080 - 800) / 2 = 140. Fitted, the factor is 1080 / 400 = 2.7, so the width is 640 * 2.7 = 1728
// and the left border 96.
TEST_P(ImagePlacement, CentresTheImage) {
  const PlaceCase& c = GetParam();
  Placement p = placeImage(kGame, c.output, c.integerOnly);
  EXPECT_EQ(p.x, c.expected.x);
  EXPECT_EQ(p.y, c.expected.y);
  EXPECT_EQ(p.width, c.expected.width);
  EXPECT_EQ(p.height, c.expected.height);
}

// An output smaller than the image has no whole factor, so it is fitted despite integerOnly: 320 /
// 640 = 0.5 gives 320x200, with 20 rows free above and below.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ImagePlacement,
    ::testing::Values(PlaceCase{"framed_x2", {1280, 800}, true, {0, 0, 1280, 800}},
                      PlaceCase{"full_hd_integer", {1920, 1080}, true, {320, 140, 1280, 800}},
                      PlaceCase{"full_hd_fitted", {1920, 1080}, false, {96, 0, 1728, 1080}},
                      PlaceCase{"tall_fitted", {800, 1000}, false, {0, 250, 800, 500}},
                      PlaceCase{"smaller_than_image", {320, 240}, true, {0, 20, 320, 200}},
                      PlaceCase{"empty_output", {0, 0}, true, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// x and y are output pixels, borders included; imageX and imageY are game pixels, 0 to 639 and 0
// to 399.
struct MapCase {
  Placement placement;
  int x, y;
  int imageX, imageY;
};

class PointerMapping : public ::testing::TestWithParam<MapCase> {};

// The border is taken off before scaling down: in the fitted case 864 * 640 / 1728 = 320. At the
// right border (1919 - 320) / 2 gives 799, which has to be clamped to 639.
TEST_P(PointerMapping, GivesGameImagePixels) {
  const MapCase& c = GetParam();
  ImagePoint point = mapToImage(c.x, c.y, c.placement, kGame);
  EXPECT_EQ(point.x, c.imageX);
  EXPECT_EQ(point.y, c.imageY);
}

// These are the placements that placeImage is expected to give above for framed_x2,
// full_hd_integer and full_hd_fitted.
constexpr Placement kFramed2{0, 0, 1280, 800};
constexpr Placement kBoxed2{320, 140, 1280, 800};
constexpr Placement kFitted{96, 0, 1728, 1080};

INSTANTIATE_TEST_SUITE_P(
    ScaleAndLetterbox, PointerMapping,
    ::testing::Values(MapCase{kFramed2, 0, 0, 0, 0}, MapCase{kFramed2, 1, 1, 0, 0}, MapCase{kFramed2, 2, 3, 1, 1},
                      MapCase{kFramed2, 1279, 799, 639, 399}, MapCase{kBoxed2, 320, 140, 0, 0},
                      MapCase{kBoxed2, 321, 141, 0, 0}, MapCase{kBoxed2, 322, 142, 1, 1},
                      MapCase{kBoxed2, 1599, 939, 639, 399},
                      MapCase{kBoxed2, 0, 0, 0, 0},          // left border: clamped
                      MapCase{kBoxed2, 319, 139, 0, 0},      // just outside, not -1
                      MapCase{kBoxed2, 1919, 1079, 639, 399},  // right border: clamped
                      MapCase{kFitted, 96 + 1727, 1079, 639, 399}, MapCase{kFitted, 96 + 864, 540, 320, 200}));

// A fresh gate must be due at tick 0 too, so its starting state can't pass for a look at 0. The
// jumps from 1 to 0xFFFFFFFF and on to 0 are both due: a plain "later than" test would miss the
// wrap.
TEST(LookGate, LooksOncePerMillisecondTick) {
  LookGate gate;
  struct Step {
    uint32_t tick;
    bool due;
  };
  const std::vector<Step> steps = {{0, true},     {0, false},          {0, false}, {1, true},
                                   {1, false},    {0xFFFFFFFFu, true}, {0, true},  {0, false}};
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(gate.due(steps[i].tick), steps[i].due) << "step " << i;
}

TEST(LookGate, AWaitCountsAsALook) {
  LookGate gate;
  gate.lookedAt(500);
  EXPECT_FALSE(gate.due(500));
  EXPECT_TRUE(gate.due(501));
}

// Letters give the upper-case code although SDLK_a is 0x61, and both Enter keys share 0x0D. Keypad
// digits keep codes of their own from 0x60, and a key without a mapping gives 0.
TEST(KeyMap, GivesWindowsVirtualKeys) {
  struct Case {
    SDL_Keycode key;
    uint32_t vk;
  };
  const Case cases[] = {{SDLK_a, 0x41},      {SDLK_z, 0x5A},       {SDLK_0, 0x30},      {SDLK_9, 0x39},
                        {SDLK_RETURN, 0x0D}, {SDLK_KP_ENTER, 0x0D}, {SDLK_SPACE, 0x20}, {SDLK_ESCAPE, 0x1B},
                        {SDLK_TAB, 0x09},    {SDLK_LEFT, 0x25},     {SDLK_UP, 0x26},     {SDLK_RIGHT, 0x27},
                        {SDLK_DOWN, 0x28},   {SDLK_KP_0, 0x60},     {SDLK_KP_2, 0x62},   {SDLK_KP_8, 0x68},
                        {SDLK_F1, 0x70},     {SDLK_F12, 0x7B},      {SDLK_LSHIFT, 0x10}, {SDLK_F13, 0},
                        {SDLK_UNKNOWN, 0}};
  for (const Case& c : cases) EXPECT_EQ(virtualKeyFor(c.key), c.vk) << SDL_GetKeyName(c.key);
}

}  // namespace
}  // namespace vantor::platform
