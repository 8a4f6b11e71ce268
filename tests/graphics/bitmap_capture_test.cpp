// The screen capture's bitmap files: their sizes for the three depths, the
// row padding, the bottom-up rows, the colour table and the 16-bit
// widening, and what cannot be written.
#include "graphics/bitmap_capture.h"

#include <gtest/gtest.h>

namespace vantor::graphics {
namespace {

// Reads four bytes low byte first, with no bounds check, so the caller must make sure that at + 3
// lies inside the vector. The top byte is cast before its shift because a value of 0x80 or more
// would not fit the signed int it promotes to.
uint32_t word32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint32_t word16(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

TEST(BitmapCaptureTest, FileSizesFollowTheDepthAndTheRowPadding) {
  struct Case {
    int width, height, depth;
    size_t fileSize;
    uint32_t offset, bits, rowSize;
  };
  // Rows are padded to a multiple of 4 bytes: 641 pixels at 8 bits take 644, and 3 pixels at 24
  // bits take 9, padded to 12. The pixels of an 8-bit file begin at 54 + 256 * 4 = 1078, after the
  // colour table; a 16-bit surface gives a 24-bit file.
  for (Case c : {Case{640, 400, 8, 1078 + 256000, 1078, 8, 640}, Case{640, 400, 24, 54 + 768000, 54, 24, 1920},
                 Case{640, 400, 16, 54 + 768000, 54, 24, 1920}, Case{641, 2, 8, 1078 + 2 * 644, 1078, 8, 644},
                 Case{3, 1, 24, 54 + 12, 54, 24, 12}}) {
    Surface surface;
    ASSERT_TRUE(surface.create(nullptr, c.width, c.height, c.depth, false, DepthRule::Keep16));
    const std::vector<uint8_t> file = encodeBitmap(surface, {0, 0, c.width, c.height});
    // Stops here on a wrong size, so the fixed offsets below are not read from a shorter vector.
    ASSERT_EQ(file.size(), c.fileSize) << c.width << "@" << c.depth;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(word32(file, 2), c.fileSize);
    EXPECT_EQ(word32(file, 6), 0u);
    EXPECT_EQ(word32(file, 10), c.offset);
    EXPECT_EQ(word32(file, 14), 40u);
    EXPECT_EQ(word32(file, 18), static_cast<uint32_t>(c.width));
    // A positive height is what marks the rows of a bitmap as stored bottom-up.
    EXPECT_EQ(word32(file, 22), static_cast<uint32_t>(c.height));
    EXPECT_EQ(word16(file, 26), 1u);
    EXPECT_EQ(word16(file, 28), c.bits);
    EXPECT_EQ(word32(file, 30), 0u);
    EXPECT_EQ(word32(file, 34), c.rowSize * static_cast<uint32_t>(c.height));
    for (size_t at = 38; at < 54; at += 4) EXPECT_EQ(word32(file, at), 0u);
  }
}

TEST(BitmapCaptureTest, EightBitRowsRunBottomUpAfterTheColourTable) {
  Surface surface;
  ASSERT_TRUE(surface.create(nullptr, 5, 3, 8, true));
  surface.palette().setRGB(7, 0x12, 0x34, 0x56);
  surface.palette().flushPending();
  // Each value names its place, row in the tens and column in the units, so 12 can only come from
  // row 1, column 2.
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) *surface.pixelAddress(x, y) = static_cast<uint8_t>(10 * y + x);
  }
  // The rectangle reaches past the surface on the right: it is clamped.
  const std::vector<uint8_t> file = encodeBitmap(surface, {1, 0, 9, 2});
  ASSERT_EQ(file.size(), 1078u + 2 * 4);
  EXPECT_EQ(word32(file, 18), 4u);
  // Entry 7: blue, green, red, 0.
  EXPECT_EQ(file[54 + 28], 0x56);
  EXPECT_EQ(file[54 + 29], 0x34);
  EXPECT_EQ(file[54 + 30], 0x12);
  EXPECT_EQ(file[54 + 31], 0);
  // Row 1 first, from pixel 1.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 1078, file.begin() + 1082), (std::vector<uint8_t>{11, 12, 13, 14}));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 1082, file.end()), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(BitmapCaptureTest, SixteenBitPixelsWidenByRepeatingTheirTopBits) {
  Surface surface;
  ASSERT_TRUE(surface.create(nullptr, 2, 1, 16, false, DepthRule::Keep16));
  uint8_t* p = surface.pixelAddress(0, 0);
  // Full red; then red 1, green 33, blue 16.
  const uint16_t pixels[2] = {0xF800, static_cast<uint16_t>(1 << 11 | 33 << 5 | 16)};
  for (int i = 0; i < 2; ++i) {
    p[2 * i] = static_cast<uint8_t>(pixels[i]);
    p[2 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
  }
  const std::vector<uint8_t> file = encodeBitmap(surface, {0, 0, 2, 1});
  ASSERT_EQ(file.size(), 54u + 8);
  // Five-bit blue 16 becomes 128 | 4 = 132, six-bit green 33 becomes 132 | 2 = 134 and red 1
  // becomes 8; the last two zeros pad the 6 pixel bytes to 8.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()),
            (std::vector<uint8_t>{0, 0, 255, (16 << 3) | (16 >> 2), (33 << 2) | (33 >> 4), (1 << 3) | (1 >> 2), 0, 0}));
}

TEST(BitmapCaptureTest, NothingIsWrittenForOneBitSurfacesOrEmptyRectangles) {
  Surface oneBit;
  ASSERT_TRUE(oneBit.create(nullptr, 8, 8, 1, false));
  EXPECT_TRUE(encodeBitmap(oneBit, {0, 0, 8, 8}).empty());
  Surface screen;
  ASSERT_TRUE(screen.create(nullptr, 8, 8, 24, false));
  // The rectangle starts at column 8, one past the last, so clamping leaves it no width.
  EXPECT_TRUE(encodeBitmap(screen, {8, 0, 20, 8}).empty());
  EXPECT_TRUE(encodeBitmap(Surface(), {0, 0, 8, 8}).empty());
}

}  // namespace
}  // namespace vantor::graphics
