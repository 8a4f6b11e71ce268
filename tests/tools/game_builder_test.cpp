/*
 * Builds scenario volumes from entries or assembly text and reads them back, both through the
 * builder's own reader and byte by byte against the layout. Files go into a temporary directory
 * that vanishes with the test. The reader takes either a directory, where it looks for ADISK.QRC,
 * or the path of the first volume, and goes on to later volumes from there. Failures come back as
 * an empty result with a message in error.
 */
#include "testkit/game_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "archive/volume_format.h"
#include "tests/support/run_program.h"

namespace vantor::testkit {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(GameBuilder, VolumesReadBackTheirEntries) {
  vantor::testing::TempDir dir;
  // The edge cases of an entry: no data, which must come back as an empty entry and not be
  // missing; 700 bytes, more than two 256-byte units; and the highest number, 8191.
  const VolumeEntries entries{{1, {1, 2, 3}}, {2, {}}, {7, Bytes(700, 0xAB)}, {8191, {9}}};
  std::string error;
  ASSERT_TRUE(writeVolume(dir / "ADISK.QRC", entries, error)) << error;
  auto back = readScenarioVolumes(dir.path(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, entries);
}

TEST(GameBuilder, VolumeLayoutFollowsTheFormat) {
  const auto volume = buildVolume({{2, {0x55}}});
  // Pointers are three bytes, low byte first, and count units of 256 bytes. Pointer n starts at
  // byte 3n, hence u24(3) for pointer 1.
  auto u24 = [&](size_t at) { return static_cast<size_t>(volume[at] | volume[at + 1] << 8 | volume[at + 2] << 16); };
  // Pointer 0 gives the link map; entry 2's record names volume 1, pointer 1.
  const size_t map = u24(0) * 256;
  ASSERT_LE(map + 6, volume.size());
  // Three bytes per entry: volume, then the pointer in two bytes. Entry 1 does not exist and is
  // all zeros.
  EXPECT_EQ(Bytes(volume.begin() + map, volume.begin() + map + 6), (Bytes{0, 0, 0, 1, 1, 0}));
  // Pointer 1 gives the entry: header length 8, data length 1, the data.
  const size_t entry = u24(3) * 256;
  ASSERT_LE(entry + 9, volume.size());
  EXPECT_EQ(Bytes(volume.begin() + entry, volume.begin() + entry + 9), (Bytes{8, 0, 0, 0, 1, 0, 0, 0, 0x55}));
  EXPECT_TRUE(buildVolume({{8192, {1}}}).empty());
}

TEST(GameBuilder, WritesAGameFromAssembly) {
  vantor::testing::TempDir dir;
  std::string error;
  ASSERT_TRUE(writeGameFromAssembly(dir / "game", "page 1\n    O\npage 2\n    O\n", "g.vsa", error)) << error;
  auto pages = readScenarioVolumes(dir / "game" / "ADISK.QRC", error);
  ASSERT_TRUE(pages) << error;
  EXPECT_EQ(pages->size(), 2u);
  // The assignment lacks its second operand; the error carries the source name given here and the
  // line within the text.
  EXPECT_FALSE(writeGameFromAssembly(dir / "bad", "page 1\n    ! v1\n", "g.vsa", error));
  EXPECT_NE(error.find("g.vsa:2: "), std::string::npos) << error;
}

TEST(GameBuilder, ReadsLaterVolumesByTheirLetter) {
  vantor::testing::TempDir dir;
  archive::VolumeSet set;
  set.volumeCount = 2;
  // Both entries use pointer 1, since pointers are counted within their own volume.
  set.entries.push_back({1, 1, 1, {}, {0x11}});
  set.entries.push_back({2, 2, 1, {}, {0x22}});
  std::vector<std::vector<uint8_t>> volumes;
  std::string error;
  ASSERT_TRUE(archive::writeVolumes(set, volumes, error)) << error;
  vantor::testing::writeFile(dir / "GAMESA.QRC", std::string(volumes[0].begin(), volumes[0].end()));
  // The second file is found by swapping the final A for B, whatever the case of the name on disk.
  vantor::testing::writeFile(dir / "gamesb.qrc", std::string(volumes[1].begin(), volumes[1].end()));
  auto entries = readScenarioVolumes(dir / "GAMESA.QRC", error);
  ASSERT_TRUE(entries) << error;
  EXPECT_EQ(*entries, (VolumeEntries{{1, {0x11}}, {2, {0x22}}}));
}

TEST(GameBuilder, DamagedVolumesGiveErrors) {
  vantor::testing::TempDir dir;
  std::string error;
  EXPECT_FALSE(readScenarioVolumes(dir.path(), error));
  EXPECT_NE(error.find("no ADISK.QRC"), std::string::npos);
  const auto good = buildVolume({{1, Bytes(40, 1)}, {2, Bytes(300, 2)}});
  std::mt19937 random(3);
  for (int round = 0; round < 200; ++round) {
    auto bytes = good;
    // Odd rounds cut the file, possibly to nothing, which is why the loop below checks for empty
    // before taking a remainder. The fixed seed makes a failing round repeatable.
    if (round % 2) bytes.resize(random() % bytes.size());
    for (int i = 0; i < 4 && !bytes.empty(); ++i) bytes[random() % bytes.size()] ^= static_cast<uint8_t>(random());
    vantor::testing::writeFile(dir / "ADISK.QRC", std::string(bytes.begin(), bytes.end()));
    readScenarioVolumes(dir / "ADISK.QRC", error);  // any result, never a crash
  }
}

}  // namespace
}  // namespace vantor::testkit
