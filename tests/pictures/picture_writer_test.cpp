/*
 * Checks the picture writers and their run coders by sending data through the matching decoder and
 * comparing it with the input. mixedBytes produces images that mix escapes, pairs, noise and
 * fills, and the widths are varied because copies refer to earlier rows. Further tests bound the
 * coded size of flat images, check that inconsistent pictures are refused, and follow planar
 * values down to single bits.
 */
#include "archive/picture_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "archive/picture_decoder.h"
#include "archive/picture_runs.h"
#include "tests/pictures/picture_fixtures.h"

namespace vantor::archive {
namespace {

// Images with runs, repeats, copies and noise, so every code is used.
std::vector<uint8_t> mixedBytes(size_t width, size_t height, unsigned seed) {
  // std::mt19937 gives the same sequence for the same seed on each platform, so a failure can be
  // repeated.
  std::mt19937 random(seed);
  std::vector<uint8_t> out;
  for (size_t r = 0; r < height; ++r) {
    for (size_t c = 0; c < width; ++c) {
      // The kind changes every 3 rows and every 7 columns. Row 3, column 7 gives (1 + 1) % 4 = 2,
      // which is noise.
      size_t kind = (r / 3 + c / 7) % 4;
      uint8_t value = kind == 0 ? 0xF9                                             // needs the escape
                      : kind == 1 ? static_cast<uint8_t>(c % 2 ? 0x20 : 0xFE)      // pairs
                      : kind == 2 ? static_cast<uint8_t>(random() % 256)           // noise
                                  : static_cast<uint8_t>(r % 5 == 0 ? c : 0x11);  // copies and fills
      out.push_back(value);
    }
  }
  return out;
}

TEST(RunCoders, Run8RoundTrips) {
  // Width 1 is the tightest case, since the row above is then just the previous byte.
  for (size_t width : {1u, 3u, 17u, 64u}) {
    auto bytes = mixedBytes(width, 23, static_cast<unsigned>(width));
    auto coded = encodeRun8(bytes, width);
    std::vector<uint8_t> back(bytes.size(), 0xEE);
    RunResult result = decodeRun8(coded, back, width);
    EXPECT_EQ(back, bytes) << width;
    // The encoder must escape literals in the code range. An unescaped 0xF9 would be read as a
    // skip code and lose a pixel.
    EXPECT_FALSE(result.skipCodes);
  }
}

TEST(RunCoders, Run16RoundTrips) {
  for (size_t width : {1u, 2u, 9u, 40u}) {
    std::vector<uint16_t> pixels;
    auto bytes = mixedBytes(width, 19, 7);
    // The multiplication binds before the XOR: the byte goes into both halves, then the lowest
    // bits vary with i. 0xF9 becomes 0xF9F9, 0xF9F8 and 0xF9FB in turn, so the low byte, which is
    // stored first, often needs the escape.
    for (size_t i = 0; i < bytes.size(); ++i) pixels.push_back(static_cast<uint16_t>(bytes[i] * 0x0101 ^ (i % 3)));
    auto coded = encodeRun16(pixels, width);
    std::vector<uint8_t> back(2 * pixels.size(), 0);
    decodeRun16(coded, back, width);
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(back[2 * i] | back[2 * i + 1] << 8, pixels[i]) << width << " " << i;
  }
}

TEST(RunCoders, PlanesRoundTrip) {
  for (size_t columns : {1u, 5u}) {
    size_t height = 13;
    // The same bytes are read here as planes: 13 bytes for each plane and four planes for each
    // column.
    auto planes = mixedBytes(columns * 4, height, 3);
    // Give planes inverted and equal neighbours too.
    for (size_t r = 0; r < height; ++r) planes[height + r] = static_cast<uint8_t>(~planes[r]);
    auto coded = encodePlanes(planes, columns, height);
    std::vector<uint8_t> back(planes.size(), 0xEE);
    decodePlanes(coded, back, columns, height);
    EXPECT_EQ(back, planes) << columns;
  }
}

TEST(RunCoders, FlatPicturesCodeSmall) {
  std::vector<uint8_t> flat(640 * 400, 7);
  // The limit is 256000 / 50 = 5120 bytes. Below, the size counts pixels, so the 16-bit image must
  // fit the same 5120 bytes although it holds twice the data.
  EXPECT_LT(encodeRun8(flat, 640).size(), flat.size() / 50);
  std::vector<uint16_t> flat16(640 * 400, 0x1234);
  EXPECT_LT(encodeRun16(flat16, 640).size(), flat16.size() / 50);
}

// A writer reports refusal by returning no bytes. The PM pictures have 8 indices for 9 pixels and
// 3 alpha values for 4, and the planar one has no values at all. The bitmap's 8 bytes do match 2
// by 2 pixels of 16 bits, yet it is refused too.
TEST(PictureWriters, RefuseMismatchedSizes) {
  Pm8Picture pm8{0, 0, 3, 3, 0, std::vector<uint8_t>(8), std::nullopt};
  EXPECT_TRUE(writePm8(pm8).empty());
  Pm16Picture pm16{0, 0, 2, 2, std::vector<uint16_t>(4), std::vector<uint8_t>(3)};
  EXPECT_TRUE(writePm16(pm16).empty());
  PlanarPicture planar;
  planar.widthUnits = 1;
  planar.height = 2;
  EXPECT_TRUE(writePlanar(planar).empty());
  BitmapPicture bitmap{2, 2, 16, std::vector<uint8_t>(8), {}};
  EXPECT_TRUE(writeBitmap(bitmap).empty());
}

TEST(PictureWriters, PlanarValuesComeBack) {
  auto picture = testing::gradientPlanar(1, 2, 3, 5, 9);
  PictureDecoder decoder;
  ASSERT_EQ(decoder.decodePicture(writePlanar(picture), true), PictureFormat::Planar);
  const PlanarRecord& planar = decoder.planar();
  EXPECT_EQ(planar.x, 8);
  EXPECT_EQ(planar.y, 2);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 24; ++x) {
      int value = 0;
      // Each byte holds 8 pixels of one plane, leftmost in the top bit, and a column stores its 4
      // planes of 5 rows one after another. For x = 9, y = 2 the bytes are 22 + 5p and the bit is
      // 6; planes 0, 1 and 3 are set, giving (9 + 2) % 16 = 11.
      for (int p = 0; p < 4; ++p) value |= (planar.pixels[((x / 8) * 4 + p) * 5 + y] >> (7 - x % 8) & 1) << p;
      ASSERT_EQ(value, picture.values[static_cast<size_t>(y * 24 + x)]) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace vantor::archive
