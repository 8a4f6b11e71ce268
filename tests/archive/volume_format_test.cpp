/*
 * Checks the volume format in both directions: sets are written as bytes, bytes are read back as
 * sets, and both sides must refuse what breaks the format. Most tests write one sample set, then
 * inspect its sectors, read them back, rearrange them or damage them. Pointer k takes three bytes
 * at offset 3 * k and counts in sectors; pointer 0 leads to the link map, the others to entries.
 * The map has a three-byte record per entry number, volume first, then pointer index. Each volume
 * carries the full map, so the reader can hold the volumes against each other.
 */
#include "archive/volume_format.h"

#include <gtest/gtest.h>

#include "tests/archive/volume_files.h"

namespace vantor::archive {
namespace {

using testing::entry;

// Entry 1 has extra header bytes, entry 2 outgrows a sector, entry 3 is empty, and the gap from 4
// to 6 needs blank map records. In volume 2, entry 7 has pointer index 1 and entry 2 has 5, so
// ordering by pointer index differs from ordering by entry number.
VolumeSet sample() {
  VolumeSet set;
  set.volumeCount = 3;  // volume 3 holds nothing
  set.entries = {entry(1, 1, 1, "alpha", "xyz"), entry(2, 2, 5, std::string(600, 'b')), entry(3, 1, 2, ""),
                 entry(7, 2, 1, "gamma")};
  return set;
}

using testing::entryOffset;
using testing::mapOffset;
using testing::u24;
using testing::u32;

// The range must lie inside bytes, as the iterators are formed without a bounds check; the layout
// test asserts the map offset before it slices.
std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t at, size_t size) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + size)};
}

TEST(VolumeFormatTest, TheCanonicalLayout) {
  const auto volumes = testing::volumeBytes(sample());
  ASSERT_EQ(volumes.size(), 3u);
  // Records for entries 1 to 7: (volume, pointer index), 0 where absent.
  const std::vector<uint8_t> map{1, 1, 0, 2, 5, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0};
  for (size_t v = 0; v < volumes.size(); ++v) {
    SCOPED_TRACE("volume " + std::to_string(v + 1));
    const auto& bytes = volumes[v];
    EXPECT_EQ(bytes.size() % kSectorSize, 0u);
    ASSERT_EQ(mapOffset(bytes), bytes.size() - kSectorSize) << "the map fills the last sector";
    EXPECT_EQ(slice(bytes, mapOffset(bytes), map.size()), map) << "every volume has the full map";
    EXPECT_EQ(slice(bytes, mapOffset(bytes) + map.size(), kSectorSize - map.size()),
              std::vector<uint8_t>(kSectorSize - map.size(), 0));
  }
  const auto& second = volumes[1];
  EXPECT_EQ(u24(second, 3), 1u) << "entry 7 (k 1) right after the pointer table";
  EXPECT_EQ(u24(second, 6), 0u) << "unused pointers are 0";
  EXPECT_EQ(u24(second, 15), 2u) << "entry 2 (k 5) after entry 7";
  // An entry begins with its header size and data size, four bytes each, so a header without extra
  // bytes is 8. Entry 2 then takes 8 + 600 = 608 bytes, and entry 1 with "xyz" has a header of 8 +
  // 3 = 11.
  EXPECT_EQ(u32(second, entryOffset(second, 5)), 8u);
  EXPECT_EQ(u32(second, entryOffset(second, 5) + 4), 600u);
  EXPECT_EQ(u24(second, 0), u24(second, 15) + 3) << "600 bytes of data take three sectors, then the map";
  EXPECT_EQ(u32(volumes[0], entryOffset(volumes[0], 1)), 11u) << "header with three extra bytes";
  EXPECT_EQ(volumes[2].size(), 2u * kSectorSize) << "a volume of no entries: its pointer table and the map";
}

TEST(VolumeFormatTest, ReadingGivesBackTheSetAndWritingItTheSameBytes) {
  const auto volumes = testing::volumeBytes(sample());
  VolumeSet read;
  std::string error;
  ASSERT_TRUE(readVolumes(volumes, read, error)) << error;
  ASSERT_EQ(read.volumeCount, 3);
  ASSERT_EQ(read.entries.size(), 4u);
  const VolumeSet expected = sample();
  // Entries come back by entry number, not volume by volume: 1, 2, 3 and 7 lie in volumes 1, 2, 1
  // and 2. Index i can therefore pair the two lists.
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
  // Each set breaks one rule and keeps the others, so a refusal belongs to that rule. The
  // duplicates differ in the other field: EntryTwice uses pointer indices 1 and 2,
  // PointerIndexTwice uses entries 1 and 2.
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

TEST(VolumeFormatTest, TheMapBeforeTheEntriesReadsTheSameAndWritesCanonically) {
  const auto canonical = testing::volumeBytes(sample());
  std::vector<std::vector<uint8_t>> volumes;
  for (const auto& bytes : canonical) volumes.push_back(testing::withMapFirst(bytes));
  // These two checks make sure the helper moved the map ahead of the entries; without them the
  // test could pass on volumes still in canonical order.
  ASSERT_EQ(mapOffset(volumes[1]), kSectorSize);
  ASSERT_GT(entryOffset(volumes[1], 1), mapOffset(volumes[1]));
  VolumeSet read;
  std::string error;
  ASSERT_TRUE(readVolumes(volumes, read, error)) << error;
  EXPECT_EQ(testing::volumeBytes(read), canonical);
}

TEST(VolumeFormatTest, EntryBytesAreNeverTakenForPointers) {
  // The map of a volume whose entries hold pointer-like bytes: only the
  // pointer table is read as pointers, so the whole map is found.
  VolumeSet set;
  // The explicit length 5 keeps the zero bytes, where a plain literal would end after \x08. Entry
  // 8192 has the last possible record, at byte 8191 * 3 = 24573 of the map, so a map cut short
  // would lose it.
  set.entries = {entry(1, 1, 1, std::string("\x08\x00\x00\x00\x01", 5)), entry(8192, 1, 2, "last")};
  const auto volumes = testing::volumeBytes(set);
  VolumeSet read;
  std::string error;
  ASSERT_TRUE(readVolumes(volumes, read, error)) << error;
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.entries[1].entry, 8192);
  EXPECT_EQ(read.entries[1].data, testing::bytesOf("last"));
}

TEST(VolumeFormatTest, TheReaderRefusesDamagedVolumes) {
  const auto good = testing::volumeBytes(sample());
  // Volume 1 holds entries 1 (k 1) and 3 (k 2); volume 2 entries 7 (k 1) and 2 (k 5).
  const size_t map1 = mapOffset(good[0]);
  const size_t entry1 = entryOffset(good[0], 1);
  const size_t map2 = mapOffset(good[1]);
  const size_t entry2 = entryOffset(good[1], 5);
  struct Case {
    const char* name;
    size_t volume;
    size_t offset;
    std::vector<uint8_t> patch;
    size_t truncateTo;  // 0: keep
    const char* says;   // part of the error
  };
  // Offsets follow from the layout: offset 3 is pointer 1, entry1 + 4 is the data size, and map1 +
  // 3 * 3 is the record of entry 4. ShortHeader claims 7 bytes where the two sizes alone need 8.
  const Case cases[] = {
      {"TooShort", 0, 0, {}, 2, "too short"},
      {"MapBeyondTheEnd", 0, 0, {0xFF, 0, 0}, 0, "link map lies beyond"},
      {"RecordNamesAVolumeNotGiven", 0, map1, {9, 1, 0}, 0, "not given"},
      {"PointerIndexZero", 0, map1, {1, 0, 0}, 0, "outside the table"},
      {"PointerIndexUnused", 0, map1, {1, 3, 0}, 0, "unused pointer"},
      {"PointerIndexPastTheTable", 0, map1, {1, 100, 0}, 0, "outside the table"},
      {"EntryBeyondTheEnd", 0, 3, {0xFF, 0xFF, 0}, 0, "begins beyond"},
      {"ShortHeader", 0, entry1, {7, 0, 0, 0}, 0, "do not fit"},
      {"DataPastTheEnd", 0, entry1 + 4, {0xFF, 0xFF, 0, 0}, 0, "do not fit"},
      {"CutInsideAnEntry", 1, 0, {}, entry2 + 100, "link map lies beyond"},  // the map, last, went with it
      {"CutAtTheMap", 1, 0, {}, map2, "does not hold"},          // volume 1's map still lists entries 2 and 7
      {"CutInsideTheMap", 1, 0, {}, map2 + 6, "does not hold"},  // entry 7's record is gone
      {"EntryInTwoVolumes", 1, map2, {2, 1, 0}, 0, "also stored"},  // volume 2 claims entry 1 too
      {"MapsDisagree", 0, map1 + 3 * 3, {2, 3, 0}, 0, "does not hold"},  // an entry 4 volume 2 lacks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto volumes = good;
    auto& bytes = volumes[c.volume];
    // The patch goes in before the cut, while the volume still has its full length and the offset
    // is valid.
    std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
    if (c.truncateTo) bytes.resize(c.truncateTo);
    VolumeSet set;
    std::string error;
    EXPECT_FALSE(readVolumes(volumes, set, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vantor::archive
