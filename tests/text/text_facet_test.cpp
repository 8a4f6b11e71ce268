/*
 * Draws text and the key-wait marker into the engine's own screen and judges them by the pixels
 * and advances that come back. A test sets size, colour or face on the facet, then hands the
 * graphics context to drawString. Context and facet are fetched through the decoder at each use,
 * so a test can recreate the screen halfway and go on. The fixture is built anew for each test, so
 * settings do not carry over.
 */
#include "text/text_facet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

class TextFacetTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(f.decoder().setUpScreen(640, 400, false)); }
  graphics::GraphicsContext& context() { return *f.decoder().graphics(); }
  text::TextFacet& facet() { return f.decoder().textFacet(); }
  // Copies the buffer, so later drawing does not change the result. It covers pitch times height,
  // which takes in padding bytes if rows are longer than the visible width.
  std::vector<uint8_t> pixels() {
    const auto& s = context().screen();
    return {s.pixels(), s.pixels() + static_cast<size_t>(s.pitch()) * static_cast<size_t>(s.height())};
  }
  DecoderFixture f;
};

TEST_F(TextFacetTest, AdvancesByTheNominalCell) {
  struct Case {
    int size;
    const char* text;
    int advance;
  };
  // A two-byte character advances by the size, a single byte by half of it rounded down: 17 + 8 =
  // 25 at size 17. The literals are split because \x60 would otherwise take the 1 as another hex
  // digit.
  const Case cases[] = {
      {16, "\x82\x60" "1", 24}, {17, "\x82\x60" "1", 25}, {16, "\xB1", 8}, {17, "\xB1", 8}, {16, "", 0},
      {16, "\x88\x9F\x88\x9F", 32},
  };
  for (const Case& c : cases) {
    facet().setSize(c.size);
    EXPECT_EQ(facet().drawString(context(), 10, 10, c.text), c.advance) << c.size << " " << c.text;
  }
}

TEST_F(TextFacetTest, GlyphPixelsAreExactlyTheIndexOnAnEightBitScreen) {
  facet().setSize(16);
  facet().setTextColour(context(), 77);
  facet().drawString(context(), 100, 50, "\x88\x9F\x82\xA0");  // 亜あ
  const auto& s = context().screen();
  int set = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const uint8_t v = *s.pixelAddress(x, y);
      if (v == 0) continue;
      // Smoothed glyph edges would show up here as other palette indexes.
      EXPECT_EQ(v, 77);
      EXPECT_TRUE(x >= 100 && x < 132 && y >= 50 && y < 66) << x << "," << y;
      ++set;
    }
  }
  // Without a minimum count, a screen left blank would pass the loop.
  EXPECT_GT(set, 40);
}

TEST_F(TextFacetTest, TwentyFourBitScreensGetTheColourOfTheEntry) {
  ASSERT_TRUE(f.decoder().screens().recreateScreen(320, 200, 24));
  context().paletteAccess().setColourByte(9, 0x00336699);  // 0x00BBGGRR
  facet().setTextColour(context(), 9);
  facet().drawString(context(), 0, 0, "\x88\x9F");
  const auto& s = context().screen();
  int set = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const uint8_t* p = s.pixelAddress(x, y);
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      // Blue is stored first, so 0x00336699 lies in memory as 0x33, 0x66, 0x99.
      EXPECT_EQ(p[0], 0x33);
      EXPECT_EQ(p[1], 0x66);
      EXPECT_EQ(p[2], 0x99);
      ++set;
    }
  }
  EXPECT_GT(set, 20);
}

TEST_F(TextFacetTest, CellsCrossingTheEdgeAreCut) {
  facet().setTextColour(context(), 5);
  const auto before = pixels();
  // The first glyph starts 8 pixels before the right and bottom edges, the second lies wholly to
  // the right of the screen, and the third starts 8 pixels above and left of it.
  facet().drawString(context(), 632, 392, "\x88\x9F");
  facet().drawString(context(), 700, 10, "\x88\x9F");
  facet().drawString(context(), -8, -8, "\x88\x9F");
  const auto after = pixels();
  EXPECT_NE(before, after);  // the parts inside are drawn, the rest is not (ASan watches)
}

TEST_F(TextFacetTest, FaceSizeAndWeight) {
  EXPECT_FALSE(facet().setFace(""));
  const int makes = facet().fontMakes();
  // Asking for the height already in use must not make another font.
  facet().setSize(facet().fontDescription().height);
  EXPECT_EQ(facet().fontMakes(), makes);
  const std::string longName(40, 'x');
  EXPECT_TRUE(facet().setFace(longName));
  EXPECT_EQ(facet().fontDescription().face(), std::string(31, 'x'));
  EXPECT_TRUE(facet().setFace(text::kMinchoFaceName));
  facet().setWeight(400);
  facet().setSize(20);
  // Face, weight and size have to survive the replacement of the screen they were set on.
  ASSERT_TRUE(f.decoder().screens().recreateScreen(320, 200, 8));
  EXPECT_EQ(facet().fontDescription().face(), text::kMinchoFaceName);
  EXPECT_EQ(facet().fontDescription().weight, 400);
  EXPECT_EQ(facet().fontSize(), 20);
  EXPECT_EQ(facet().drawString(context(), 0, 0, "\x88\x9F"), 20);
}

TEST_F(TextFacetTest, MarkerSavesAndRestoresWhatItCovers) {
  text::KeyWaitMarker& marker = facet().marker();
  auto& s = context().screen();
  // Each row holds its own number modulo 256, so a wrongly restored row is noticed. Row 200
  // already has the marker's colour; the rows checked below, 206, 213 and 214, do not.
  for (int y = 0; y < s.height(); ++y) std::memset(s.row(y), y & 0xFF, static_cast<size_t>(s.width()));
  const auto before = pixels();
  marker.show(context(), 1, 1, 200);  // y = 1: nothing
  EXPECT_FALSE(marker.shown());
  marker.show(context(), 624, 100, 200);  // x + 16 = width: nothing
  EXPECT_FALSE(marker.shown());
  marker.show(context(), 300, 200, 200);
  ASSERT_TRUE(marker.shown());
  EXPECT_EQ(*s.pixelAddress(300, 214), 200);  // the underline row
  EXPECT_EQ(*s.pixelAddress(300, 213), 213);
  EXPECT_EQ(*s.pixelAddress(300, 206), 200);  // 0xE000: three pixels of row 6
  EXPECT_EQ(*s.pixelAddress(303, 206), 206);
  marker.hide(context());
  EXPECT_FALSE(marker.shown());
  EXPECT_EQ(pixels(), before);
}

}  // namespace
}  // namespace vantor::testing
