// Headless runs that show pictures with 'G', move them with 'J' and fill
// areas with 'E': the end state and the screenshot's pixels.
#include "archive/picture_writer.h"
#include "testkit/picture_png.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

using archive::Rgb;

// A w × h PM 8-bit picture of one index with a palette giving it `colour`.
std::vector<uint8_t> flatPm8(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t index, Rgb colour) {
  // The fifth field has one bit for each group of 16 palette entries, set for the group that holds
  // the index: 40 / 16 = 2, so bit 2, value 4. Only that one entry gets a colour.
  archive::Pm8Picture picture{x, y, w, h, static_cast<uint16_t>(1u << (index / 16)),
                              std::vector<uint8_t>(static_cast<size_t>(w * h), index), archive::Palette256{}};
  (*picture.palette)[index] = colour;
  return archive::writePm8(picture);
}

// A finished run with its screenshot, so that a test can check the end state and the pixels
// together.
struct Shot {
  HeadlessRun run;
  testkit::RgbaImage image;
  // 0xRRGGBB of a screenshot pixel.
  uint32_t at(int x, int y) const {
    // Real pixels have only 24 bits, so this value equals no colour, and a screenshot that is
    // missing or too small fails the comparison instead of being read out of bounds.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0xFFFFFFFF;  // no such pixel
    const uint8_t* p = image.at(x, y);
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
};

// Builds a game from the source and the pictures, runs it and loads the screenshot. No time limit
// is passed, so the page should end by itself, as the callers' pages do with O. Failures are
// recorded and the Shot is returned all the same.
Shot runGame(const std::string& source, const testkit::VolumeEntries& pictures) {
  TempDir work;
  testkit::GameFiles files;
  files.pages = testkit::assembleOrThrow(source, "pictures.vsa");
  files.pictures = pictures;
  std::string error;
  EXPECT_TRUE(testkit::writeGame(work / "game", files, error)) << error;
  Shot shot;
  shot.run = runHeadless(work, (work / "game").string(), {"--screenshot-out", (work / "shot.png").string()});
  EXPECT_EQ(shot.run.program.status, 0) << shot.run.program.err;
  EXPECT_TRUE(testkit::readPng((work / "shot.png").string(), shot.image, error)) << error;
  EXPECT_EQ(shot.image.width, 640);
  EXPECT_EQ(shot.image.height, 400);
  return shot;
}

TEST(PictureRunTest, TwentyFourBitScreenPlacementAlphaAndAreas) {
  // Red in 5-6-5 form, 4 × 2 pixels. In each row the first two have alpha 255 and the last two
  // alpha 0, so only x = 200 and 201 may turn red.
  archive::Pm16Picture blend{200, 100, 4, 2, std::vector<uint16_t>(8, 0xF800), {255, 255, 0, 0, 255, 255, 0, 0}};
  Shot shot = runGame(R"(
page 1
    WW 640, 400, 24
    G 0x00, 1                ; PM 8-bit at (10, 20), colour (0, 255, 0)
    J 0x01, 100, 0
    G 0x00, 1                ; the same picture, 100 to the right
    J 0x03, 0, 50
    G 0x01, 2, 0             ; PM 16-bit red with alpha at (200, 150)
    J 0x04
    GS 1, v100
    J 0x00, 300, 300
    GS 1, v110
    G 0x00, 9                ; no such picture: nothing drawn
    ES 3, 15, 500, 10, 5, 2
    EC 3
    O
)",
                      {{1, flatPm8(10, 20, 8, 4, 40, {0, 255, 0})}, {2, archive::writePm16(blend)}});
  const Json& v = shot.run.state["variables"];
  EXPECT_EQ(shot.run.state["reason"].string, "command-failed");
  // GS 1 fills four variables in a row: x, y, width and height. They still describe picture 1 as
  // stored, although it was also drawn 100 to the right.
  EXPECT_EQ(v[100].integer(), 10);
  EXPECT_EQ(v[101].integer(), 20);
  EXPECT_EQ(v[102].integer(), 8);
  EXPECT_EQ(v[103].integer(), 4);
  EXPECT_EQ(v[110].integer(), 300);  // the pending one-shot placement
  EXPECT_EQ(v[111].integer(), 300);
  EXPECT_EQ(shot.at(10, 20), 0x00FF00u);
  // The last pixel of the 8 × 4 picture: 10 + 7 and 20 + 3. The next check lies one column further
  // and must be black.
  EXPECT_EQ(shot.at(17, 23), 0x00FF00u);
  EXPECT_EQ(shot.at(18, 20), 0u);
  EXPECT_EQ(shot.at(110, 20), 0x00FF00u);
  // Stored at y = 100 and moved down by 50. That x is still 200 shows that the earlier shift of
  // 100 no longer applies.
  EXPECT_EQ(shot.at(200, 150), 0xFF0000u);
  EXPECT_EQ(shot.at(202, 150), 0u);  // alpha 0
  EXPECT_EQ(shot.at(200, 100), 0u);
  EXPECT_EQ(shot.at(500, 10), 0xFFFFFFu);  // area 3, colour 15
  // Five wide and two high from (500, 10), so (504, 11) is the last pixel filled and x = 505 the
  // first one outside.
  EXPECT_EQ(shot.at(504, 11), 0xFFFFFFu);
  EXPECT_EQ(shot.at(505, 11), 0u);
  // The green part of entry 40: the picture's palette is taken over even on a 24-bit screen.
  EXPECT_EQ(shot.run.state["palette"][40][1].integer(), 255);
}

TEST(PictureRunTest, EightBitScreenPlanarBitmapAndKey) {
  archive::PlanarPicture planar;
  planar.xUnits = 4;
  planar.y = 8;
  // One unit is 8 pixels wide, so two rows need the 16 values set below.
  planar.widthUnits = 1;
  planar.height = 2;
  planar.bank = 2;
  // Components run to 15 here and to 255 on the screen; the last check finds entry 33 with a red
  // of 255.
  planar.colours[1] = {15, 0, 0};
  planar.values = std::vector<uint8_t>(16, 1);
  planar.values[0] = 0;
  archive::BitmapPicture bitmap{3, 1, 8, {100, 101, 100}, {}};
  bitmap.palette[100] = {0, 0, 255};
  bitmap.palette[101] = {255, 255, 0};
  // The order matters: the white row must be there before the bitmap, so that the pixel left out
  // by the key shows white, and area 7 relies on the planar picture having set entry 33.
  Shot shot = runGame(R"(
page 1
    J 0x02, 40, 40
    ES 8, 255, 0, 0, 3, 1
    EC 8                     ; a white row under the bitmap
    G 0x01, 2, 101           ; bitmap with key 101 at (0, 0): a bitmap takes no standing placement
    G 0x00, 1                ; planar: the standing placement moves it to (40, 40)
    ES 7, 33, 60, 60, 2, 2
    EC 7
    O
)",
                      {{1, archive::writePlanar(planar)}, {2, archive::writeBitmap(bitmap)}});
  EXPECT_EQ(shot.run.state["screen"]["depth"].integer(), 8);
  EXPECT_EQ(shot.at(0, 0), 0x0000FFu);
  EXPECT_EQ(shot.at(1, 0), 0xFFFFFFu);  // the key colour left the white row
  EXPECT_EQ(shot.at(2, 0), 0x0000FFu);
  EXPECT_EQ(shot.at(41, 40), 0xFF0000u);  // value 1 in bank 2: entry 33
  EXPECT_EQ(shot.at(40, 40), 0u);         // value 0: entry 32, black
  // The picture is two rows high, so row 42 is the first below it.
  EXPECT_EQ(shot.at(40, 42), 0u);
  EXPECT_EQ(shot.at(60, 60), 0xFF0000u);  // area 7 in colour 33
  EXPECT_EQ(shot.at(62, 60), 0u);
  EXPECT_EQ(shot.run.state["palette"][33][0].integer(), 255);
}

// Each page holds one command, a letter G, J or E followed by a byte that does not continue it.
// The step count of 1 shows that this first command ended the run and nothing was carried out
// after it.
TEST(PictureRunTest, MalformedCommandsEndTheRun) {
  for (const char* source : {"page 1\n    bytes 47 51\n", "page 1\n    bytes 4a 09\n", "page 1\n    bytes 45 41\n"}) {
    TempDir work;
    std::string game = buildGame(work, source);
    HeadlessRun run = runHeadless(work, game, {});
    EXPECT_EQ(run.state["reason"].string, "command-failed") << source;
    EXPECT_EQ(run.state["steps"].integer(), 1) << source;
  }
}

}  // namespace
}  // namespace vantor::testing
