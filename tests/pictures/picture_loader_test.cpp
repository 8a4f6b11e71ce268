/*
 * Runs PictureLoader against a small volume written to a temporary directory and checks what it
 * loads, where it draws and which state survives a draw. The usual path is setOneShot or
 * setStanding, then loadPicture, then drawPicture, and firstDrawn reads the position off the
 * screen. A one-shot placement is used up by one picture, while a standing one and the options
 * last until they are changed. Each test gets a fresh fixture, so none of this carries over
 * between tests.
 */
#include "graphics/picture_loader.h"

#include <gtest/gtest.h>

#include "archive/picture_writer.h"
#include "testkit/game_builder.h"
#include "platform/backend.h"
#include "tests/support/run_program.h"
#include "tests/pictures/picture_fixtures.h"

namespace vantor::graphics {
namespace {

using archive::PictureFormat;

// The tests refer to the volume by entry number: 1 is a PM picture at (10, 20), 2 a planar one at
// (16, 30), 3 a bitmap and 4 undecodable bytes. The first pixel of each picture is non-zero,
// because firstDrawn cannot see index 0.
class PictureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::VolumeEntries entries;
    entries[1] = archive::writePm8(testing::gradientPm8(4, 2, 10, 20));
    // Bank 1 matters here: the first planar value is 0, which becomes the visible index 16. With
    // bank 0 it would stay 0 and firstDrawn would report the wrong place.
    entries[2] = archive::writePlanar(testing::gradientPlanar(2, 30, 1, 2, 1));
    archive::BitmapPicture bitmap{2, 2, 8, std::vector<uint8_t>(4, 200), {}};
    entries[3] = archive::writeBitmap(bitmap);
    entries[4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // not a picture
    std::string error;
    std::string volume = (work / "ACG.QRC").string();
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a
    // half-built fixture.
    ASSERT_TRUE(testkit::writeVolume(volume, entries, error)) << error;
    archive::VolumeNameTable names;
    names[1] = volume;
    ASSERT_TRUE(set.open(names, "CG", archive::kEntryLimit));
    ASSERT_TRUE(graphics.create(nullptr, 64, 64, 8, DepthRule::Keep16));
  }

  // Ignores the result of the load, and drawing with nothing loaded also succeeds. A failed load
  // therefore shows only in the firstDrawn check that follows.
  void placed(int32_t entry) {
    loader.loadPicture(entry);
    EXPECT_TRUE(loader.drawPicture(&graphics, kOpaque, false));
  }

  // Runs as a member initialiser, before SetUp. ASSERT cannot be used in a function that returns a
  // value, so a missing backend is reported by throwing.
  static std::unique_ptr<platform::Backend> headless(const testing::TempDir& work) {
    platform::BackendOptions options;
    options.configDir = (work / "config").string();
    options.virtualClock = true;
    std::string error;
    auto backend = platform::makeHeadlessBackend(options, error);
    if (!backend) throw std::runtime_error("headless backend: " + error);
    return backend;
  }

  // The order of these members matters, since they are initialised from top to bottom: the backend
  // needs the directory, the archive set needs the backend, and the loader needs both of the
  // latter.
  testing::TempDir work;
  std::unique_ptr<platform::Backend> backend = headless(work);
  archive::CachedArchiveSet set{backend->platform(), 1 << 20};
  PictureLoader loader{set, backend->platform().files};
  GraphicsContext graphics;
};

TEST_F(PictureLoaderTest, MissingAndUndecodableEntries) {
  // Loading a missing entry returns true and leaves no picture, while an entry that cannot be
  // decoded returns false. A caller that needs a picture must look at loadedFormat, not only at
  // the result.
  EXPECT_TRUE(loader.loadPicture(0));
  EXPECT_EQ(loader.loadedFormat(), PictureFormat::None);
  EXPECT_TRUE(loader.loadPicture(77));
  EXPECT_EQ(loader.loadedFormat(), PictureFormat::None);
  EXPECT_EQ(loader.pictureDepth(), 0);
  EXPECT_FALSE(loader.loadPicture(4));
  EXPECT_TRUE(loader.drawPicture(&graphics, kOpaque, true));  // nothing to draw
  archive::PictureInfo info = loader.pictureInfo(77);
  EXPECT_EQ(info.width, 0);
  EXPECT_FALSE(loader.loadPictureFile(""));
  EXPECT_FALSE(loader.loadPictureFile("NOSUCH.BMP"));
}

TEST_F(PictureLoaderTest, DepthsOfTheFormats) {
  loader.loadPicture(1);
  EXPECT_EQ(loader.pictureDepth(), 8);
  loader.loadPicture(2);
  EXPECT_EQ(loader.pictureDepth(), 8);  // planar reports 8
  loader.loadPicture(3);
  EXPECT_EQ(loader.pictureDepth(), 8);
}

// Where a picture lands: the screen's first non-zero pixel.
std::pair<int, int> firstDrawn(GraphicsContext& graphics) {
  ScreenSurface& screen = graphics.screen();
  // Scans row by row, so for a rectangle with a non-zero corner the result is its top left pixel.
  // A blank screen gives (-1, -1).
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      if (*screen.pixelAddress(x, y) != 0) return {x, y};
    }
  }
  return {-1, -1};
}

void clear(GraphicsContext& graphics) {
  ScreenSurface& screen = graphics.screen();
  // Writes one byte per pixel, which covers the whole row only because the fixture's screen is 8
  // bits deep.
  for (int y = 0; y < screen.height(); ++y) std::fill_n(screen.row(y), screen.width(), 0);
}

TEST_F(PictureLoaderTest, PlacementRulesPerFormat) {
  struct Case {
    int32_t entry;
    std::pair<int, int> expected;
  };
  // One-shot replace (5, 6) with a standing offset (0, 3): PM and planar go
  // exactly to the one-shot position; then the standing offset applies to
  // PM and planar, never to bitmaps.
  for (Case c : {Case{1, {5, 6}}, Case{2, {5, 6}}, Case{3, {5, 6}}}) {
    clear(graphics);
    loader.setStanding(2, 0, 3);
    loader.setOneShot(1, 5, 6);
    placed(c.entry);
    EXPECT_EQ(firstDrawn(graphics), c.expected) << c.entry;
    // The draw has used up the one-shot placement, so its mode is back to 0.
    EXPECT_EQ(loader.oneShot().mode, 0);
  }
  // Nothing is set again here: the standing offset (0, 3) from the loop above still applies. Entry
  // 1 moves from (10, 20) to (10, 23), and entry 2 from (16, 30) to (16, 33).
  for (Case c : {Case{1, {10, 23}}, Case{2, {16, 33}}, Case{3, {0, 0}}}) {
    clear(graphics);
    placed(c.entry);
    EXPECT_EQ(firstDrawn(graphics), c.expected) << c.entry;
  }
}

TEST_F(PictureLoaderTest, OneShotBelongsToTheNextLoad) {
  loader.setOneShot(2, 10, 0);
  // Mode 2 adds to the stored position, 10 + 10 = 20. Asking for the information does not use up
  // the one-shot, which is still pending on the next line.
  EXPECT_EQ(loader.pictureInfo(1).x, 20);  // pending: GS sees it
  EXPECT_TRUE(loader.pendingOneShot());
  clear(graphics);
  placed(1);
  EXPECT_EQ(firstDrawn(graphics), std::make_pair(20, 20));
  clear(graphics);
  placed(1);
  EXPECT_EQ(firstDrawn(graphics), std::make_pair(10, 20));
}

TEST_F(PictureLoaderTest, EverythingOffDrawsNothingAndDropsTheOneShot) {
  loader.options() = {false, false, false, 255};
  loader.setOneShot(1, 0, 0);
  loader.loadPicture(1);
  // Loading hands the pending one-shot to the picture. The draw then drops it even though no pixel
  // is written, so it cannot shift a later picture.
  EXPECT_TRUE(loader.oneShotForPicture());
  EXPECT_TRUE(loader.drawPicture(&graphics, kOpaque, true));
  EXPECT_FALSE(loader.oneShotForPicture());
  EXPECT_EQ(firstDrawn(graphics), std::make_pair(-1, -1));
}

TEST_F(PictureLoaderTest, PaletteWithoutPixels) {
  loader.options().drawToScreen = false;
  loader.loadPicture(1);
  EXPECT_TRUE(loader.drawPicture(&graphics, kOpaque, true));
  EXPECT_EQ(firstDrawn(graphics), std::make_pair(-1, -1));
  // The palette is still applied with drawing to the screen turned off. Entry 20 is (20, 40, 235),
  // with blue in the high byte.
  EXPECT_EQ(graphics.palette().getColour(20), uint32_t{235} << 16 | uint32_t{40} << 8 | 20);
}

TEST_F(PictureLoaderTest, NoPaletteListHasNoDuplicates) {
  loader.addToNoPaletteList(7);
  loader.addToNoPaletteList(7);
  EXPECT_TRUE(loader.inNoPaletteList(7));
  EXPECT_FALSE(loader.inNoPaletteList(8));
  loader.clearNoPaletteList();
  EXPECT_FALSE(loader.inNoPaletteList(7));
}

TEST_F(PictureLoaderTest, NoScreenFailsTheDraw) {
  loader.loadPicture(1);
  // With a picture loaded, a null target is an error, unlike drawing when nothing is loaded.
  EXPECT_FALSE(loader.drawPicture(nullptr, kOpaque, true));
}

}  // namespace
}  // namespace vantor::graphics
