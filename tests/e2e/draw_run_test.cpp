// Headless runs that draw with the 'C' commands: pixels of the screenshot.
#include "testkit/picture_png.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// Static palette colours of the start screen.
constexpr uint32_t kRed = 0xFF0000, kLime = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

struct Expected {
  int x, y;
  uint32_t rgb;
};

// Packs the first three bytes as 0xRRGGBB and ignores alpha: FF, 00, 00 becomes 0xFF0000, which is
// kRed.
uint32_t rgbAt(const testkit::RgbaImage& image, int x, int y) {
  const uint8_t* p = image.at(x, y);
  return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
}

// Returns void because the ASSERT macros return from the function they stand in. A failed one ends
// this helper only, not the test that called it.
void checkScreenshot(const std::string& source, const std::vector<Expected>& expected) {
  TempDir work;
  std::string game = buildGame(work, source);
  HeadlessRun run = runHeadless(work, game, {"--screenshot-out", (work / "shot.png").string()});
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "command-failed") << "ended by the final O";
  testkit::RgbaImage image;
  std::string error;
  ASSERT_TRUE(testkit::readPng((work / "shot.png").string(), image, error)) << error;
  for (const Expected& e : expected) {
    // Both limits are checked before rgbAt reads the pixel. Only the upper side is tested, so
    // expected coordinates must not be negative.
    ASSERT_LT(e.x, image.width);
    ASSERT_LT(e.y, image.height);
    EXPECT_EQ(rgbAt(image, e.x, e.y), e.rgb) << "at " << e.x << ", " << e.y;
  }
}

// The line puts x 0 and 1 on row 0, and 2 and 3 on row 1. The stretch doubles columns 10..14 into
// 20..29: x 22 comes from column 11 and x 27 from column 13, both lime, while 30 stays blue.
TEST(DrawRunTest, TwentyFourBitDrawingShowsInTheScreenshot) {
  checkScreenshot(R"(
page 1
    WW 64, 32, 24
    WV 0, 0, 64, 32
    CF 0, 0, 64, 32, 252        ; blue background
    CL 0, 0, 3, 1, 255          ; a pen line: both ends set
    CB 10, 10, 5, 4, 249        ; red outline (10..14, 10..13)
    CP 12, 12, 250              ; its inside filled lime
    CM 10, 10, 5, 4, 20, 10, 10, 4, 2
    CK 1, 40, 0, 4, 4, 255, 255, 0, 0
    O
)",
                  {{0, 0, kWhite},  {1, 0, kWhite},  {2, 1, kWhite},  {3, 1, kWhite}, {2, 0, kBlue},
                   {10, 10, kRed},  {14, 13, kRed},  {12, 12, kLime}, {13, 11, kLime}, {15, 12, kBlue},
                   {20, 10, kRed},  {29, 13, kRed},  {22, 11, kLime}, {27, 12, kLime}, {30, 12, kBlue},
                   {40, 0, kWhite}, {43, 3, kWhite}, {44, 0, kBlue}});
}

// The same line as above, but here x 3 is still on row 0: a step of one third, cut to fixed point,
// adds up to just under 1 after three columns. The last copy names colour 249, the colour of both
// its source pixels, and (10, 11) stays black.
TEST(DrawRunTest, EightBitLinesStepInFixedPoint) {
  checkScreenshot(R"(
page 1
    CL 0, 0, 3, 1, 255
    CF 10, 10, 1, 1, 249
    CC 10, 10, 1, 1, 11, 10
    CS 10, 10, 2, 1, 10, 11, 249
    O
)",
                  {{0, 0, kWhite}, {3, 0, kWhite}, {2, 1, kBlack}, {3, 1, kBlack}, {10, 10, kRed}, {11, 10, kRed},
                   {10, 11, kBlack}, {12, 10, kBlack}});
}

}  // namespace
}  // namespace vantor::testing
