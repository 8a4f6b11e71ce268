#include "archive/volume_format.h"

#include <gtest/gtest.h>

#include "tests/archive/volume_files.h"

namespace vantor::archive {
namespace {

using testing::entry;

VolumeSet sample() {
  VolumeSet set;
  set.volumeCount = 3;  // volume 3 holds nothing
  set.entries = {entry(1, 1, 1, "alpha", "xyz"), entry(2, 2, 5, std::string(600, 'b')), entry(3, 1, 2, ""),
                 entry(7, 2, 1, "gamma")};
  return set;
}

uint32_t u24(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16; }
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(VolumeFormatTest, TheCanonicalLayout) {
  const auto volumes = testing::volumeBytes(sample());
  ASSERT_EQ(volumes.size(), 3u);
  const auto& second = volumes[1];
  EXPECT_EQ(second.size() % kSectorSize, 0u);
  // Pointers 0..5 fit one sector; the 7-record map the next.
  EXPECT_EQ(u24(second, 0), 1u);
  EXPECT_EQ(std::vector<uint8_t>(second.begin() + 256, second.begin() + 256 + 21),
            (std::vector<uint8_t>{1, 1, 0, 2, 5, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0}));
  EXPECT_EQ(u24(second, 3), 2u) << "entry 7 (k 1) first";
  EXPECT_EQ(u24(second, 15), 3u) << "entry 2 (k 5) after it";
  EXPECT_EQ(u24(second, 6), 0u) << "unused pointers are 0";
  EXPECT_EQ(u32(second, 3 * 256), 8u);
  EXPECT_EQ(u32(second, 3 * 256 + 4), 600u);
  EXPECT_EQ(second.size(), 6u * 256) << "600 bytes of data take three sectors";
  EXPECT_EQ(u32(volumes[0], 2 * 256), 11u) << "header with three extra bytes";
  EXPECT_EQ(volumes[2].size(), 2u * 256);
}

TEST(VolumeFormatTest, ReadingGivesBackTheSetAndWritingItTheSameBytes) {
  const auto volumes = testing::volumeBytes(sample());
  VolumeSet read;
  std::string error;
  ASSERT_TRUE(readVolumes(volumes, read, error)) << error;
  ASSERT_EQ(read.volumeCount, 3);
  ASSERT_EQ(read.entries.size(), 4u);
  const VolumeSet expected = sample();
  for (size_t i = 0; i < expected.entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.entries[i].entry, expected.entries[i].entry);
    EXPECT_EQ(read.entries[i].volume, expected.entries[i].volume);
    EXPECT_EQ(read.entries[i].pointerIndex, expected.entries[i].pointerIndex);
    EXPECT_EQ(read.entries[i].extraHeader, expected.entries[i].extraHeader);
    EXPECT_EQ(read.entries[i].data, expected.entries[i].data);
  }
  EXPECT_EQ(testing::volumeBytes(read), volumes);
}

TEST(VolumeFormatTest, TheWriterRefusesSetsItCannotLayOut) {
  struct Case {
    const char* name;
    VolumeSet set;
  };
  const Case cases[] = {
      {"NoVolumes", {0, {}}},
      {"TooManyVolumes", {27, {}}},
      {"EntryZero", {1, {entry(0, 1, 1, "a")}}},
      {"EntryAbove8192", {1, {entry(8193, 1, 1, "a")}}},
      {"VolumeOutsideTheSet", {1, {entry(1, 2, 1, "a")}}},
      {"PointerIndexZero", {1, {entry(1, 1, 0, "a")}}},
      {"PointerIndexAbove8191", {1, {entry(1, 1, 8192, "a")}}},
      {"EntryTwice", {1, {entry(1, 1, 1, "a"), entry(1, 1, 2, "b")}}},
      {"PointerIndexTwice", {1, {entry(1, 1, 1, "a"), entry(2, 1, 1, "b")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<uint8_t>> volumes;
    std::string error;
    EXPECT_FALSE(writeVolumes(c.set, volumes, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(VolumeFormatTest, TheReaderRefusesDamagedVolumes) {
  const auto good = testing::volumeBytes(sample());
  struct Case {
    const char* name;
    size_t volume;
    size_t offset;
    std::vector<uint8_t> patch;
    size_t truncateTo;  // 0: keep
  };
  const Case cases[] = {
      {"TooShort", 0, 0, {}, 2},
      {"MapBeyondTheEnd", 0, 0, {0xFF, 0, 0}, 0},
      {"RecordNamesAVolumeNotGiven", 0, 256, {9, 1, 0}, 0},
      {"PointerIndexZero", 0, 256, {1, 0, 0}, 0},
      {"EntryBeyondTheEnd", 0, 3, {0xFF, 0xFF, 0}, 0},
      {"ShortHeader", 0, 512, {7, 0, 0, 0}, 0},
      {"DataPastTheEnd", 0, 516, {0xFF, 0xFF, 0, 0}, 0},
      {"CutInsideAnEntry", 1, 0, {}, 3 * 256 + 100},
      {"EntryInTwoVolumes", 1, 256, {2, 1, 0}, 0},  // volume 2 claims entry 1 too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto volumes = good;
    auto& bytes = volumes[c.volume];
    std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
    if (c.truncateTo) bytes.resize(c.truncateTo);
    VolumeSet set;
    std::string error;
    EXPECT_FALSE(readVolumes(volumes, set, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace vantor::archive
