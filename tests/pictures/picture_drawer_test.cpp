/*
 * Builds small pictures with the archive writers, decodes them again and draws them on tiny
 * surfaces to check exact pixel, palette and alpha values. In the drawing tests, Decoded turns
 * written bytes into a PictureRecord through recordOf, and Screen supplies a zeroed target of a
 * chosen depth. The expected values come from the gradient formulas in the fixtures, so a change
 * to those formulas moves the numbers here. Several tests draw repeatedly on one surface, and
 * later checks then depend on what the earlier draws left behind.
 */
#include "graphics/picture_drawer.h"

#include <gtest/gtest.h>

#include "archive/picture_decoder.h"
#include "tests/pictures/picture_fixtures.h"

namespace vantor::graphics {
namespace {

using archive::PictureDecoder;
using archive::PictureFormat;

// A screen of the given depth, all pixels 0, every palette entry writable.
struct Screen {
  // EXPECT rather than ASSERT, because the fatal assertions of googletest cannot be used in a
  // constructor. A failed create is therefore reported while the test runs on.
  explicit Screen(int depth, int width = 16, int height = 8) {
    EXPECT_TRUE(screen.create(nullptr, width, height, depth, true, DepthRule::Keep16));
    if (depth != 8) {
      EXPECT_TRUE(screen.allocateAlphaPlane());
    }
    screen.palette().setAllowAllEntries(true);
  }
  uint8_t at8(int x, int y) { return *screen.pixelAddress(x, y); }
  // Pixels are stored low byte first, so bytes 0x1F 0x00 read back as 0x001F, pure blue in 5-6-5.
  uint16_t at16(int x, int y) {
    const uint8_t* p = screen.pixelAddress(x, y);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
  }
  // Red, green, blue of a 24-bit pixel as 0xRRGGBB.
  uint32_t at24(int x, int y) {
    const uint8_t* p = screen.pixelAddress(x, y);
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  }
  ScreenSurface screen;
};

// Flattens the decoder's format-specific result into the one record type the drawer takes. The
// braces fill PictureRecord by position, so the values must keep the order of its fields. A format
// without a case gives a record with only the format set.
PictureRecord recordOf(const PictureDecoder& decoder) {
  PictureRecord record;
  record.format = decoder.lastFormat();
  switch (record.format) {
    case PictureFormat::Pm: {
      const auto& pm = decoder.pm();
      record = {record.format, pm.depth, pm.x, pm.y, pm.width, pm.height, pm.paletteMask, 0, pm.pixels, pm.alpha,
                pm.palette};
      break;
    }
    case PictureFormat::Planar: {
      const auto& p = decoder.planar();
      // Planar pictures have no depth of their own here, so 4 is fixed. They carry a bank where PM
      // pictures carry a palette mask, hence the 0 in the mask's place.
      record = {record.format, 4, p.x, p.y, p.width, p.height, 0, p.bank, p.pixels, nullptr, p.palette};
      break;
    }
    case PictureFormat::Bitmap: {
      const auto& b = decoder.bitmap();
      // Bitmaps have no stored position, so they are placed at (0, 0), with neither mask nor bank.
      record = {record.format, b.bitCount, 0, 0, b.width, b.height, 0, 0, b.pixels, nullptr, b.palette};
      break;
    }
    default:
      break;
  }
  return record;
}

// Keeps the decoder next to the record made from it for the whole test. A failed decode is only
// recorded as a failure, and the record then holds just the format.
struct Decoded {
  explicit Decoded(const std::vector<uint8_t>& bytes) {
    EXPECT_NE(decoder.decodePicture(bytes, true), PictureFormat::None);
    record = recordOf(decoder);
  }
  PictureDecoder decoder;
  PictureRecord record;
};

TEST(PictureDrawer, Pm8OnEveryDepth) {
  Decoded picture(archive::writePm8(testing::gradientPm8(4, 2, 1, 1)));
  PictureDrawer drawer;
  Screen s8(8), s16(16), s24(24);
  ASSERT_TRUE(drawer.blitPicture(s8.screen, picture.record, false, kOpaque, 255));
  ASSERT_TRUE(drawer.blitPicture(s16.screen, picture.record, false, kOpaque, 255));
  ASSERT_TRUE(drawer.blitPicture(s24.screen, picture.record, false, kOpaque, 255));
  // Pixel (1, 1) of the screen is the picture's (0, 0): index 16, colour (16, 32, 239).
  EXPECT_EQ(s8.at8(1, 1), 16);
  EXPECT_EQ(s8.at8(0, 0), 0);
  EXPECT_EQ(s8.at8(2, 2), 18);
  // The palette colour is cut to 5, 6 and 5 bits: 2 << 11 | 8 << 5 | 29 = 0x111D.
  EXPECT_EQ(s16.at16(1, 1), (16 >> 3) << 11 | (32 >> 2) << 5 | (239 >> 3));
  EXPECT_EQ(s24.at24(1, 1), 0x1020EFu);
}

TEST(PictureDrawer, KeyColourSkipsPixels) {
  Decoded picture(archive::writePm8(testing::gradientPm8(4, 1)));
  PictureDrawer drawer;
  Screen s8(8);
  // The single row holds the indices 16, 17, 18, 19. Key 17 matches the second pixel, which keeps
  // the screen's 0.
  ASSERT_TRUE(drawer.blitPicture(s8.screen, picture.record, false, 17, 255));
  EXPECT_EQ(s8.at8(0, 0), 16);
  EXPECT_EQ(s8.at8(1, 0), 0);  // index 17 skipped
  EXPECT_EQ(s8.at8(2, 0), 18);
  // On an 8-bit screen both alpha blending and the key 300, which no 8-bit index can equal, make
  // the call return false. A 16-bit picture on a 16-bit screen treats an oversized key
  // differently, see Pm16CopyBrightnessAndKey.
  EXPECT_FALSE(drawer.blitPicture(s8.screen, picture.record, false, kAlphaBlend, 255));
  EXPECT_FALSE(drawer.blitPicture(s8.screen, picture.record, false, 300, 255));
}

TEST(PictureDrawer, ClipsAtEveryEdge) {
  Decoded picture(archive::writePm8(testing::gradientPm8(6, 4, -2, -3)));
  PictureDrawer drawer;
  Screen s8(8);
  // At (-2, -3) a 6 by 4 picture keeps only columns 2 to 5 of its last row. Screen pixels 0 to 3
  // of row 0 are drawn, and (4, 0) and (0, 1) stay 0.
  ASSERT_TRUE(drawer.blitPicture(s8.screen, picture.record, false, kOpaque, 255));
  // Screen (0, 0) shows picture (2, 3): 16 + 5 % 4.
  EXPECT_EQ(s8.at8(0, 0), 17);
  EXPECT_EQ(s8.at8(3, 0), 16 + (5 + 3) % 4);
  EXPECT_EQ(s8.at8(4, 0), 0);
  EXPECT_EQ(s8.at8(0, 1), 0);
  // A picture past the right edge, and one wholly above the screen.
  picture.record.x = 14;
  picture.record.y = 6;
  // At (14, 6) on the 16 by 8 screen only the top left 2 by 2 pixels of the picture fit.
  ASSERT_TRUE(drawer.blitPicture(s8.screen, picture.record, false, kOpaque, 255));
  EXPECT_EQ(s8.at8(15, 7), 18);  // picture (1, 1)
  picture.record.y = -100;
  // A picture with no visible pixel counts as success, not as a failed draw.
  EXPECT_TRUE(drawer.blitPicture(s8.screen, picture.record, false, kOpaque, 255));
}

TEST(PictureDrawer, OffScreenPm8KeepsThePalettePlanarOpaqueAppliesIt) {
  // Both pictures start at x = 16, the first column past the 16-pixel screen: the PM one directly,
  // the planar one as 2 units of 8 pixels. No pixel can be drawn, so only the palette can change.
  Decoded pm8(archive::writePm8(testing::gradientPm8(2, 2, 16, 0)));
  Decoded planar(archive::writePlanar(testing::gradientPlanar(2, 0, 1, 2, 3)));
  PictureDrawer drawer;
  Screen s16(16);
  // Entry 20 lies in block 16 to 31, which the fixture's mask 0x0002 selects. Had the PM palette
  // been applied, the entry would hold (20, 40, 235) instead of this marker.
  s16.screen.palette().setRGB(20, 1, 1, 1);
  ASSERT_TRUE(drawer.blitPicture(s16.screen, pm8.record, true, kOpaque, 255));
  EXPECT_EQ(s16.screen.palette().getColour(20), 0x010101u);
  ASSERT_TRUE(drawer.blitPicture(s16.screen, planar.record, true, kOpaque, 255));
  // Planar colour 0 is (0, 15, 0) -> green 255; it lands at entry 48.
  EXPECT_EQ(s16.screen.palette().getColour(48), 0x00FF00u);
}

TEST(PictureDrawer, Pm16CopyBrightnessAndKey) {
  archive::Pm16Picture white{0, 0, 2, 1, {0xFFFF, 0x001F}, {}};
  Decoded picture(archive::writePm16(white));
  PictureDrawer drawer;
  Screen s16(16), s24(24), s8(8);
  // Brightness 128 scales white's channels from 255 to 128. Cut to 5-6-5 that is 16 << 11 | 32 <<
  // 5 | 16 = 0x8410.
  ASSERT_TRUE(drawer.blitPicture(s16.screen, picture.record, false, kOpaque, 128));
  EXPECT_EQ(s16.at16(0, 0), 0x8410);
  ASSERT_TRUE(drawer.blitPicture(s24.screen, picture.record, false, kOpaque, 128));
  EXPECT_EQ(s24.at24(0, 0), 0x808080u);
  ASSERT_TRUE(drawer.blitPicture(s24.screen, picture.record, false, kOpaque, 255));
  EXPECT_EQ(s24.at24(1, 0), 0x0000FFu);
  // Key 5 is blue: the blue pixel is skipped, the white one drawn.
  s16.screen.palette().setRGB(5, 0, 0, 255);
  ASSERT_TRUE(drawer.blitPicture(s16.screen, picture.record, false, kOpaque, 255));
  // Brightness 0 turns each drawn pixel black, so the blue left by the previous draw proves that
  // the second pixel was skipped rather than drawn again.
  ASSERT_TRUE(drawer.blitPicture(s16.screen, picture.record, false, 5, 0));
  EXPECT_EQ(s16.at16(0, 0), 0x0000);
  EXPECT_EQ(s16.at16(1, 0), 0x001F);
  EXPECT_FALSE(drawer.blitPicture(s8.screen, picture.record, false, kOpaque, 255));
  EXPECT_TRUE(drawer.blitPicture(s16.screen, picture.record, false, 400, 255));  // nothing, not an error
}

TEST(PictureDrawer, AlphaBlending) {
  archive::Pm16Picture red{0, 0, 3, 1, {0xF800, 0xF800, 0xF800}, {0, 255, 128}};
  Decoded picture(archive::writePm16(red));
  PictureDrawer drawer;
  Screen s16(16), s24(24);
  for (Screen* s : {&s16, &s24}) {
    for (int x = 0; x < 3; ++x) {
      // Only the blue part needs writing, since the other bytes of a new surface are already 0.
      uint8_t* p = s->screen.pixelAddress(x, 0);
      if (s->screen.depth() == 16) {
        p[0] = 0x1F;  // blue 0x001F
        p[1] = 0x00;
      } else {
        p[0] = 255;  // blue
      }
    }
    drawer.copyPictureAlpha(s->screen, picture.record);
    ASSERT_TRUE(drawer.blitPicture(s->screen, picture.record, false, kAlphaBlend, 255));
  }
  EXPECT_EQ(s16.at16(0, 0), 0x001F);  // alpha 0: unchanged
  EXPECT_EQ(s16.at16(1, 0), 0xF800);  // alpha 255: the picture exactly
  // alpha 128: red T[128][255] = 128, blue T[127][255] = 127.
  EXPECT_EQ(s16.at16(2, 0), (128 >> 3) << 11 | (127 >> 3));
  EXPECT_EQ(s24.at24(0, 0), 0x0000FFu);
  EXPECT_EQ(s24.at24(1, 0), 0xFF0000u);
  EXPECT_EQ(s24.at24(2, 0), 0x80007Fu);
  // With brightness 128 on a 24-bit screen, alpha 255: the scaled source.
  ASSERT_TRUE(drawer.blitPicture(s24.screen, picture.record, false, kAlphaBlend, 128));
  // Full alpha hides what the first blend left in the pixel, so the result is red 255 scaled to
  // 128, or 0x80.
  EXPECT_EQ(s24.at24(1, 0), 0x800000u);
}

TEST(PictureDrawer, PlanarBanksAndOverride) {
  Decoded picture(archive::writePlanar(testing::gradientPlanar(0, 0, 1, 1, 3)));
  PictureDrawer drawer;
  Screen s8(8);
  ASSERT_TRUE(drawer.blitPicture(s8.screen, picture.record, true, kOpaque, 255));
  // A planar pixel becomes bank × 16 + value. Bank 3 gives 48, and the fixture's first row holds
  // the values 0 to 7.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s8.at8(x, 0), 48 + x);
  // Colour 2 is (red 2, green 13, blue 1) × 17.
  EXPECT_EQ(s8.screen.palette().getColour(50), uint32_t{17} << 16 | uint32_t{221} << 8 | 34);
  // The override replaces the picture's own bank 3 for pixels and palette alike: value 1 becomes 5
  // × 16 + 1 = 81, and colour 2 goes to entry 82. The key is compared with the value 2, not with
  // the index 82.
  drawer.setBankOverride(5);
  ASSERT_TRUE(drawer.blitPicture(s8.screen, picture.record, true, 2, 255));
  EXPECT_EQ(s8.at8(1, 0), 81);
  EXPECT_EQ(s8.at8(2, 0), 50);  // value 2 is the key: the earlier pixel stays
  EXPECT_EQ(s8.screen.palette().getColour(82), s8.screen.palette().getColour(50));
}

TEST(PictureDrawer, Bitmaps) {
  // The pixel bytes are given as red, green, blue, so the first pixel (10, 20, 30) reads back as
  // 0x0A141E.
  archive::BitmapPicture rgb{2, 1, 24, {10, 20, 30, 40, 50, 60}, {}};
  Decoded picture(archive::writeBitmap(rgb));
  PictureDrawer drawer;
  Screen s8(8), s16(16), s24(24);
  EXPECT_FALSE(drawer.blitPicture(s8.screen, picture.record, false, kOpaque, 255));
  ASSERT_TRUE(drawer.blitPicture(s24.screen, picture.record, false, kOpaque, 255));
  EXPECT_EQ(s24.at24(0, 0), 0x0A141Eu);
  ASSERT_TRUE(drawer.blitPicture(s16.screen, picture.record, false, kOpaque, 255));
  // The second pixel is 5 << 11 | 12 << 5 | 7 = 0x2987.
  EXPECT_EQ(s16.at16(1, 0), (40 >> 3) << 11 | (50 >> 2) << 5 | (60 >> 3));
  // A key whose palette colour equals the first pixel skips it.
  s24.screen.palette().setRGB(9, 10, 20, 30);
  // The earlier draw left the same colour here. Without this clearing a skipped pixel and a
  // redrawn one would look alike.
  uint8_t* p = s24.screen.pixelAddress(0, 0);
  p[0] = p[1] = p[2] = 0;
  ASSERT_TRUE(drawer.blitPicture(s24.screen, picture.record, false, 9, 255));
  EXPECT_EQ(s24.at24(0, 0), 0u);
  EXPECT_EQ(s24.at24(1, 0), 0x28323Cu);

  archive::BitmapPicture indexed{2, 1, 8, {12, 250}, {}};
  indexed.palette[12] = {1, 2, 3};
  indexed.palette[250] = {4, 5, 6};
  Decoded eight(archive::writeBitmap(indexed));
  ASSERT_TRUE(drawer.blitPicture(s8.screen, eight.record, true, kOpaque, 255));
  // The index 250 is still copied as a pixel, although its colour is not taken into the palette.
  EXPECT_EQ(s8.at8(1, 0), 250);
  EXPECT_EQ(s8.screen.palette().getColour(12), 0x030201u);
  EXPECT_EQ(s8.screen.palette().getColour(255), 0xFFFFFFu);
  EXPECT_NE(s8.screen.palette().getColour(250), 0x060504u);  // entries above 245 are not taken
}

TEST(PictureDrawer, Pm8PaletteMaskBlocks) {
  struct Case {
    uint16_t mask;
    int first;
    int last;
  };
  // Mask bit b selects the entries 16b to 16b + 15, cut to the range 10 to 245. Bit 0 therefore
  // starts at 10, bit 15 ends at 245, and bit 2 covers its full block 32 to 47.
  for (Case c : {Case{0x0001, 10, 15}, Case{0x8000, 240, 245}, Case{0x0004, 32, 47}}) {
    auto pm8 = testing::gradientPm8(1, 1);
    pm8.paletteMask = c.mask;
    Decoded picture(archive::writePm8(pm8));
    Screen s8(8);
    PictureDrawer drawer;
    // A uniform colour that the gradient palette has at no index, so each overwritten entry shows.
    for (int i = 0; i < 256; ++i) s8.screen.palette().setRGB(i, 7, 7, 7);
    drawer.applyPicturePalette(s8.screen, picture.record);
    for (int i = 0; i < 256; ++i) {
      bool inBlock = i >= c.first && i <= c.last;
      // getColour puts blue in the high byte and red in the low one. The green value 2i wraps at
      // 256: entry 240 has green 224 and reads 0x0FE0F0.
      uint32_t expected = inBlock ? (uint32_t{static_cast<uint8_t>(255 - i)} << 16 | uint32_t{static_cast<uint8_t>(2 * i)} << 8 | static_cast<uint32_t>(i))
                                  : 0x070707u;
      ASSERT_EQ(s8.screen.palette().getColour(i), expected) << c.mask << " " << i;
    }
  }
}

TEST(PictureDrawer, AlphaCopyIsClipped) {
  archive::Pm16Picture picture16{-1, 0, 3, 1, {1, 2, 3}, {10, 20, 30}};
  Decoded picture(archive::writePm16(picture16));
  Screen s16(16, 2, 1);
  PictureDrawer drawer;
  // At x = -1 the first picture column is cut off, so screen column 0 takes the alpha of picture
  // column 1.
  drawer.copyPictureAlpha(s16.screen, picture.record);
  EXPECT_EQ(*s16.screen.alphaAt(0, 0), 20);
  EXPECT_EQ(*s16.screen.alphaAt(1, 0), 30);
}

TEST(PictureClip, Table) {
  PictureRecord record;
  record.width = 100;
  record.height = 10;
  record.x = 600;
  PictureClip clip = clipPicture(record, 640, 400);
  EXPECT_EQ(clip.columns, 40);
  EXPECT_EQ(clip.rows, 10);
  record.x = 640;
  EXPECT_TRUE(clipPicture(record, 640, 400).offScreen);
  record.x = -150;
  clip = clipPicture(record, 640, 400);
  // A picture ending at -50 is not flagged as off screen; it only has 0 columns. Code that uses a
  // PictureClip has to handle zero columns as well as the flag.
  EXPECT_FALSE(clip.offScreen);
  EXPECT_EQ(clip.columns, 0);
}

}  // namespace
}  // namespace vantor::graphics
