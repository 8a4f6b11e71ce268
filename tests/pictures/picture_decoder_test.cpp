/*
 * Decodes pictures built in memory and files from a BMP suite, and checks the format, sizes,
 * pixels and palettes that come out. Most tests encode a known picture, pass the bytes to a
 * PictureDecoder and read the record of the format it returns, before the decoder is used again. A
 * decoder carries state from one picture to the next: palette entries stay until replaced, but old
 * pixels must not show through. The damaged inputs separate headers that are refused, which give
 * None, from usable headers with missing data, which still give their format.
 */
#include "archive/picture_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "tests/pictures/picture_fixtures.h"

namespace vantor::archive {
namespace {

using testing::gradientPm16;
using testing::gradientPm8;
using testing::gradientPlanar;

// Builds a bare 40-byte PM header; whatever a test appends becomes the body. Fields not set here
// stay zero. A negative size is stored as its two's complement, so -5 becomes FB FF FF FF. The
// cases below use `aux` to point far past the end of the data.
std::vector<uint8_t> pmHeaderBytes(int depth, int32_t width, int32_t height, uint32_t aux = 0) {
  std::vector<uint8_t> out(40, 0);
  out[0] = 'P';
  out[1] = 'M';
  out[6] = static_cast<uint8_t>(depth);
  // Writes the lowest byte first: 40 becomes 40, 0, 0, 0.
  auto put = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  put(24, static_cast<uint32_t>(width));
  put(28, static_cast<uint32_t>(height));
  put(32, 40);
  put(36, aux);
  return out;
}

TEST(PictureRecognition, ByTheFirstBytes) {
  std::vector<uint8_t> pm = {'P', 'M'};
  std::vector<uint8_t> bm = {'B', 'M'};
  std::vector<uint8_t> planar(9, 1);
  // This byte is all that separates the planar sample from the one that is not recognised; the two
  // letter signatures need no more than their two bytes.
  planar[8] = 0;
  std::vector<uint8_t> none(9, 1);
  EXPECT_EQ(recognisePicture(pm), PictureFormat::Pm);
  EXPECT_EQ(recognisePicture(bm), PictureFormat::Bitmap);
  EXPECT_EQ(recognisePicture(planar), PictureFormat::Planar);
  EXPECT_EQ(recognisePicture(none), PictureFormat::None);
  EXPECT_EQ(recognisePicture({}), PictureFormat::None);
}

TEST(PictureDecoder, Pm8PixelsPaletteAndHeader) {
  auto picture = gradientPm8(5, 3, -4, 7);
  PictureDecoder decoder;
  ASSERT_EQ(decoder.decodePicture(writePm8(picture), true), PictureFormat::Pm);
  const PmRecord& pm = decoder.pm();
  EXPECT_EQ(pm.depth, 8);
  EXPECT_EQ(pm.x, -4);
  EXPECT_EQ(pm.y, 7);
  EXPECT_EQ(pm.paletteMask, 0x0002);
  EXPECT_EQ(std::vector<uint8_t>(pm.pixels, pm.pixels + 15), picture.indices);
  // Entry 20 is (20, 40, 235) stored as blue, green, red, 0.
  EXPECT_EQ(pm.palette[80], 235);
  EXPECT_EQ(pm.palette[81], 40);
  EXPECT_EQ(pm.palette[82], 20);
}

// Both pictures go through one decoder. The second brings no palette, so the red byte of entry 20
// must still be the 20 that the first one supplied.
TEST(PictureDecoder, PaletteKeepsEntriesALaterPictureDoesNotSupply) {
  PictureDecoder decoder;
  decoder.decodePicture(writePm8(gradientPm8(2, 2)), true);
  auto noPalette = gradientPm8(2, 2);
  noPalette.palette.reset();
  ASSERT_EQ(decoder.decodePicture(writePm8(noPalette), true), PictureFormat::Pm);
  EXPECT_EQ(decoder.pm().palette[4 * 20 + 2], 20);
}

// The second argument asks for the alpha. When it is false, `alpha` is null but `alphaPresent`
// stays true: the flag tells what the picture holds, the pointer what was decoded, so the pointer
// is the one to test before reading.
TEST(PictureDecoder, Pm16WithAndWithoutAlpha) {
  auto picture = gradientPm16(6, 4, true);
  auto bytes = writePm16(picture);
  PictureDecoder decoder;
  ASSERT_EQ(decoder.decodePicture(bytes, true), PictureFormat::Pm);
  const PmRecord& pm = decoder.pm();
  ASSERT_NE(pm.alpha, nullptr);
  EXPECT_TRUE(pm.alphaPresent);
  // 6 * 4 = 24 pixels, each with two colour bytes, low byte first, and one alpha byte in a
  // separate array.
  for (size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(pm.pixels[2 * i] | pm.pixels[2 * i + 1] << 8, picture.pixels[i]) << i;
    EXPECT_EQ(pm.alpha[i], picture.alpha[i]) << i;
  }
  ASSERT_EQ(decoder.decodePicture(bytes, false), PictureFormat::Pm);
  EXPECT_EQ(decoder.pm().alpha, nullptr);
  EXPECT_TRUE(decoder.pm().alphaPresent);
}

TEST(PictureDecoder, PlanarSizeAndPalette) {
  // x units 2 to 42, rows 0 to 400: 320 × 400, 64 000 bytes.
  auto picture = gradientPlanar(2, 0, 40, 400, 3);
  picture.colours[0] = {0, 8, 15};  // stored as blue 15, red 0, green 8
  PictureDecoder decoder;
  PictureInfo info;
  auto bytes = writePlanar(picture);
  ASSERT_EQ(decoder.readPictureHeader(bytes, info), PictureFormat::Planar);
  EXPECT_EQ(info.depth, 4);
  // Horizontal units are eight pixels wide: 2 * 8 = 16, and the width is 40 * 8 = 320.
  EXPECT_EQ(info.x, 16);
  EXPECT_EQ(info.width, 320);
  EXPECT_EQ(info.height, 400);
  ASSERT_EQ(decoder.decodePicture(bytes, true), PictureFormat::Planar);
  const PlanarRecord& planar = decoder.planar();
  EXPECT_EQ(planar.bank, 3);
  EXPECT_EQ(planar.palette[0], 255);  // blue
  // Four-bit levels are spread over the whole byte by a factor of 17: 8 * 17 = 136 and 15 * 17 =
  // 255.
  EXPECT_EQ(planar.palette[1], 136);  // green
  EXPECT_EQ(planar.palette[2], 0);    // red
  // Pixel (9, 1) has value 10: plane bits of column group 1, bit 7 - 1.
  int value = 0;
  // Each group of eight columns stores its four planes one after another, 400 bytes for each, one
  // per row. Pixel (9, 1) is in group 9 / 8 = 1, so plane 0 is read at 4 * 400 + 1 = 1601 and
  // plane 1 at 2001. Plane p supplies bit p; the value 10 needs planes 1 and 3.
  for (int p = 0; p < 4; ++p) value |= (planar.pixels[(1 * 4 + p) * 400 + 1] >> 6 & 1) << p;
  EXPECT_EQ(value, 10);
}

TEST(PictureDecoder, BitmapRowsAndStride) {
  BitmapPicture picture{3, 2, 24, {}, {}};
  for (uint8_t i = 0; i < 18; ++i) picture.pixels.push_back(i);
  auto bytes = writeBitmap(picture);
  // A row has 3 * 3 = 9 bytes, padded in the file to the next multiple of four.
  EXPECT_EQ(bytes.size(), 54u + 12 * 2);  // file stride 12
  PictureDecoder decoder;
  ASSERT_EQ(decoder.decodePicture(bytes, true), PictureFormat::Bitmap);
  const BitmapRecord& bitmap = decoder.bitmap();
  EXPECT_EQ(bitmap.width, 3);
  EXPECT_EQ(bitmap.height, 2);
  // Output stride 9, blue first: the first pixel (0, 1, 2) as red, green, blue.
  EXPECT_EQ(bitmap.pixels[0], 2);
  EXPECT_EQ(bitmap.pixels[2], 0);
  // Offset 9 starts the second row, as the output has no padding. Its first pixel was given as 9,
  // 10, 11, and blue comes first.
  EXPECT_EQ(bitmap.pixels[9], 11);
}

// The mask is 2 by 2, the picture 4 by 3. In the rows the mask covers, pixels to its right get
// 255; the row below it gets 0. The alpha counts as present although the colour picture was
// written without one.
TEST(PictureDecoder, MaskFitsTheColourPicture) {
  auto colour = writePm16(gradientPm16(4, 3, false));
  Pm8Picture mask{0, 0, 2, 2, 0, std::vector<uint8_t>{10, 20, 30, 40}, std::nullopt};
  PictureDecoder decoder;
  ASSERT_TRUE(decoder.decodePictureWithMask(colour, writePm8(mask)));
  const PmRecord& pm = decoder.pm();
  EXPECT_EQ(pm.width, 4);
  EXPECT_TRUE(pm.alphaPresent);
  std::vector<uint8_t> alpha(pm.alpha, pm.alpha + 12);
  EXPECT_EQ(alpha, (std::vector<uint8_t>{10, 20, 255, 255, 30, 40, 255, 255, 0, 0, 0, 0}));
  EXPECT_EQ(decoder.lastFormat(), PictureFormat::Pm);
}

// The colour picture must have depth 16 and the mask depth 8. The last mask meets this and has the
// right size, so it is the 0xFA in its body that gets it refused. After a failure no format is
// left over, not even that of the usable colour picture.
TEST(PictureDecoder, MaskFailures) {
  auto colour16 = writePm16(gradientPm16(2, 2, false));
  auto colour8 = writePm8(gradientPm8(2, 2));
  auto maskWithSkip = pmHeaderBytes(8, 2, 2);
  maskWithSkip.insert(maskWithSkip.end(), {1, 0xFA, 2, 3, 4});
  PictureDecoder decoder;
  EXPECT_FALSE(decoder.decodePictureWithMask(colour8, colour8));
  EXPECT_FALSE(decoder.decodePictureWithMask(colour16, colour16));  // mask of depth 16
  EXPECT_FALSE(decoder.decodePictureWithMask(colour16, maskWithSkip));
  EXPECT_EQ(decoder.lastFormat(), PictureFormat::None);
}

struct CorruptCase {
  const char* name;
  std::vector<uint8_t> data;
  PictureFormat expected;
};
// GoogleTest finds this through the parameter's namespace, so it has to stay beside the struct.
// Failures then print the case name instead of the raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* out) { *out << c.name; }

std::vector<uint8_t> withBody(std::vector<uint8_t> header, std::vector<uint8_t> body) {
  header.insert(header.end(), body.begin(), body.end());
  return header;
}

// Only the low byte of each edge is written, so the values must stay below 256. Byte 8 stays zero,
// which is what gets the data recognised as planar.
std::vector<uint8_t> planarHeader(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
  std::vector<uint8_t> out(58, 0);
  out[0] = static_cast<uint8_t>(left);
  out[2] = static_cast<uint8_t>(top);
  out[4] = static_cast<uint8_t>(right);
  out[6] = static_cast<uint8_t>(bottom);
  return out;
}

class CorruptPictureTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptPictureTest, StaysInsideItsBuffers) {
  const auto& c = GetParam();
  PictureDecoder decoder;
  EXPECT_EQ(decoder.decodePicture(c.data, true), c.expected);
}

// The lambda turns each name into part of a test name, so names must be unique and consist of
// letters and digits. pmHuge asks for 100000 * 100000 pixels, a count that does not fit in 32
// bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptPictureTest,
    ::testing::Values(
        CorruptCase{"pmShortHeader", {'P', 'M', 8, 0}, PictureFormat::None},
        CorruptCase{"pmNegativeWidth", pmHeaderBytes(8, -5, 2), PictureFormat::None},
        CorruptCase{"pmHuge", pmHeaderBytes(16, 100000, 100000), PictureFormat::None},
        CorruptCase{"pmNoData", pmHeaderBytes(8, 16, 16), PictureFormat::Pm},
        CorruptCase{"pmRunsPastEnd", withBody(pmHeaderBytes(8, 2, 2), {0xFD, 0xFF, 1, 0xFF, 0xFF}), PictureFormat::Pm},
        CorruptCase{"pmPaletteOffsetPastEnd", pmHeaderBytes(8, 1, 1, 0xFFFFFFF0), PictureFormat::Pm},
        CorruptCase{"pm16AlphaPastEnd", withBody(pmHeaderBytes(16, 2, 2, 0x7FFFFFFF), {0xFF, 9}), PictureFormat::Pm},
        CorruptCase{"pmOddDepth", pmHeaderBytes(24, 4, 4), PictureFormat::Pm},
        CorruptCase{"planarShort", std::vector<uint8_t>(20, 0), PictureFormat::None},
        CorruptCase{"planarRightBeforeLeft", planarHeader(5, 0, 2, 10), PictureFormat::None},
        CorruptCase{"planarNoPlaneData", planarHeader(0, 0, 2, 10), PictureFormat::Planar},
        CorruptCase{"planarCopiesBeforeStart", withBody(planarHeader(0, 0, 1, 4), {0, 255, 5, 255, 6, 3, 255}),
                    PictureFormat::Planar},
        CorruptCase{"bitmapShort", {'B', 'M', 0, 0, 0}, PictureFormat::None},
        CorruptCase{"bitmapOffsetsPastEnd",
                    {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 4,
                     0, 0, 0, 1, 0, 8, 0},
                    PictureFormat::Bitmap}),
    [](const auto& info) { return info.param.name; });

TEST(PictureDecoder, MissingPartShowsZero) {
  PictureDecoder decoder;
  decoder.decodePicture(writePm8(gradientPm8(8, 8)), true);  // leaves non-zero pixels behind
  // The header promises 4 * 2 = 8 pixels and the body holds two; the other six must read as zero
  // and not as the earlier picture's.
  auto cut = withBody(pmHeaderBytes(8, 4, 2), {7, 7});
  ASSERT_EQ(decoder.decodePicture(cut, true), PictureFormat::Pm);
  EXPECT_EQ(std::vector<uint8_t>(decoder.pm().pixels, decoder.pm().pixels + 8),
            (std::vector<uint8_t>{7, 7, 0, 0, 0, 0, 0, 0}));
}

// The published bitmap test suite.
std::filesystem::path suiteFile(const char* name) {
  return std::filesystem::path(VANTOR_SHARED_TESTDATA) / "bmp" / name;
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BitmapSuiteTest : public ::testing::Test {
 protected:
  // One file stands for the whole suite. Skipping in SetUp keeps the test body from running.
  void SetUp() override {
    if (!std::filesystem::exists(suiteFile("pal8.bmp")))
      GTEST_SKIP() << "the shared BMP suite is not beside the checkout (../shared/testdata/bmp)";
  }
  // The decoded 8-bit picture as red, green, blue triples.
  static std::vector<uint8_t> rgbOf(const char* name) {
    PictureDecoder decoder;
    auto data = readBytes(suiteFile(name));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // vector.
    EXPECT_EQ(decoder.decodePicture(data, true), PictureFormat::Bitmap) << name;
    const BitmapRecord& bitmap = decoder.bitmap();
    std::vector<uint8_t> rgb;
    size_t count = static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height);
    for (size_t i = 0; i < count; ++i) {
      // An 8-bit pixel is an index into four-byte palette entries, so index 20 starts at byte 80;
      // otherwise a pixel is three bytes. Both are stored blue first and turned round here, so
      // that pictures of either depth compare alike.
      if (bitmap.bitCount == 8) {
        const uint8_t* entry = bitmap.palette + 4 * bitmap.pixels[i];
        rgb.insert(rgb.end(), {entry[2], entry[1], entry[0]});
      } else {
        rgb.insert(rgb.end(), {bitmap.pixels[3 * i + 2], bitmap.pixels[3 * i + 1], bitmap.pixels[3 * i]});
      }
    }
    return rgb;
  }
};

TEST_F(BitmapSuiteTest, UncompressedFilesDecodeAlike) {
  auto reference = rgbOf("pal8.bmp");
  ASSERT_EQ(reference.size(), 127u * 64 * 3);
  EXPECT_EQ(reference[0], 255);  // the top-left pixel is pure red
  EXPECT_EQ(reference[1], 0);
  EXPECT_EQ(reference[2], 0);
  // These must match the reference byte for byte, whatever their row order or header.
  for (const char* name : {"pal8-0.bmp", "pal8topdown.bmp", "pal8offs.bmp", "pal8v5.bmp"})
    EXPECT_EQ(rgbOf(name), reference) << name;
  auto rgb24 = rgbOf("rgb24.bmp");
  EXPECT_EQ(rgb24.size(), 127u * 64 * 3);
  EXPECT_EQ(rgbOf("rgb24pal.bmp"), rgb24);
  EXPECT_EQ(rgb24[0], 255);
}

// Rows of 124, 125 and 126 bytes need 0, 3 and 2 bytes of padding. BMP rows normally run from the
// bottom up, so the top-left pixel belongs to the last row stored, and an error in the stride
// would have added up by then.
TEST_F(BitmapSuiteTest, OddWidthsUseTheirFileStride) {
  for (const char* name : {"pal8w124.bmp", "pal8w125.bmp", "pal8w126.bmp"}) {
    auto rgb = rgbOf(name);
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(rgb[0], 255) << name;
    EXPECT_EQ(rgb[1], 0) << name;
  }
}

TEST_F(BitmapSuiteTest, OtherFilesNeverReadOutside) {
  for (const char* name : {"pal1.bmp", "pal4.bmp", "pal4rle.bmp", "pal8rle.bmp", "pal8os2.bmp", "rletopdown.bmp",
                           "shortfile.bmp", "pal8badindex.bmp"}) {
    auto data = readBytes(suiteFile(name));
    PictureDecoder decoder;
    decoder.decodePicture(data, true);
    // Cuts the file at 0, 97, 194 bytes and so on, so the end falls in the header, the palette and
    // the pixels. The decoder is reused, so each cut also meets what the previous decode left.
    for (size_t size = 0; size < data.size(); size += 97) decoder.decodePicture({data.data(), size}, true);
  }
}

}  // namespace
}  // namespace vantor::archive
