/*
 * Exercises ArchiveSet and CachedArchiveSet against small volume files written into the game
 * folder of a headless platform. The fixture gives each test a fresh platform and two good
 * volumes; a test then opens a set and damages, renames or deletes files around it. Where data
 * came from (volume, staged copy or memory) is shown by deleting the other sources or by comparing
 * the platform's counters of opens, removals and temporary folders. Questions to the user are
 * answered by an input script, which has to be in place before the set is built.
 */
#include "archive/archive_set.h"

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "archive/archive_messages.h"
#include "tests/support/headless_platform.h"
#include "tests/archive/volume_files.h"

namespace vantor::archive {
namespace {

using testing::bytesOf;
using testing::entry;

const std::string kLong(700, 'x');  // spans three sectors

// Entry 3 is left out on purpose and serves as the missing entry. The data sizes that the cache
// tests add up are 10 bytes for entry 1, 700 for entry 2, 13 for entry 4 and 9 for entry 5.
VolumeSet twoVolumes() {
  VolumeSet set;
  set.volumeCount = 2;
  set.entries = {entry(1, 1, 1, "first page", "hdr"), entry(2, 1, 2, kLong), entry(4, 2, 1, "second volume"),
                 entry(5, 2, 3, "far entry", "0123456789")};
  return set;
}

class ArchiveSetTest : public ::testing::Test {
 protected:
  void SetUp() override { useScript(""); }
  // A fresh platform whose message boxes the input script answers.
  void useScript(const std::string& script) {
    // Destroys the previous platform, so anything taken from env() before this call dangles. A
    // test with its own script calls this before it builds a set.
    env_.reset();
    env_.emplace(script);
    testing::writeVolumeFiles(env().game(), twoVolumes());
  }
  testing::HeadlessPlatform& env() { return *env_; }
  const testing::HeadlessPlatform& env() const { return *env_; }
  // The message constants are Shift-JIS, while the recorded box texts are compared as UTF-8.
  std::string utf8(const char* sjis) { return env().codec().toUtf8(sjis); }

  VolumeNameTable names() const {
    VolumeNameTable table;
    // Numbers past 2 get a name although no file exists for them; the corruption that sends entry
    // 1 to volume 9 depends on that.
    for (int v = 1; v <= kVolumeCount; ++v) table[v] = volumePath(v).string();
    return table;
  }
  std::filesystem::path volumePath(int volume) const {
    return env().game() / (std::string(1, volumeLetter(volume)) + "DISK.QRC");
  }
  static std::string read(ArchiveSet& set, int32_t e) {
    const uint32_t size = set.entrySize(e);
    if (size == 0) return "<none>";
    std::string data(size, '\0');
    if (!set.readEntry(e, reinterpret_cast<uint8_t*>(data.data()), size)) return "<failed>";
    return data;
  }
  static std::string text(const uint8_t* data, size_t size) {
    return data ? std::string(reinterpret_cast<const char*>(data), size) : "<none>";
  }

  std::optional<testing::HeadlessPlatform> env_;
};

// All attempts use the same set, so the successful open near the end also proves that the refusals
// before it left nothing half open.
TEST_F(ArchiveSetTest, OpenNeedsNamesAVolumeOneAndALimit) {
  ArchiveSet set(env().platform());
  EXPECT_FALSE(set.open(VolumeNameTable{}, "SNR", kEntryLimit));
  EXPECT_NE(set.problem().find("no archive volumes were found"), std::string::npos) << set.problem();
  VolumeNameTable missing = names();
  missing[1] = (env().game() / "NONE.QRC").string();
  EXPECT_FALSE(set.open(missing, "SNR", kEntryLimit));
  EXPECT_NE(set.problem().find("NONE.QRC cannot be opened"), std::string::npos) << set.problem();
  // A pointer takes three bytes, so a file of two ends inside pointer 0 and the message gives byte
  // 2 as the place of the cut.
  testing::writeFile(env().game() / "CUT.QRC", std::vector<uint8_t>{0x01, 0x00});
  missing[1] = (env().game() / "CUT.QRC").string();
  EXPECT_FALSE(set.open(missing, "SNR", kEntryLimit));
  EXPECT_NE(set.problem().find("CUT.QRC: cut at byte 2"), std::string::npos) << set.problem();
  EXPECT_FALSE(set.open(names(), "SNR", 0));
  EXPECT_FALSE(set.isOpen());
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  EXPECT_FALSE(set.open(names(), "SNR", kEntryLimit)) << "already open";
  set.close();
  EXPECT_FALSE(set.isOpen());
  EXPECT_TRUE(set.open(names(), "SNR", kEntryLimit));
}

// Entries 1 and 5 carry extra header bytes ("hdr" and ten digits). A read that started right after
// the length fields would return those instead of the data.
TEST_F(ArchiveSetTest, ReadsEntriesOfBothVolumesPastTheirHeaders) {
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "DATA", kEntryLimit));
  // Volume 2's entries reload the map from volume 2, then volume 1's again.
  EXPECT_EQ(read(set, 1), "first page");
  EXPECT_EQ(read(set, 4), "second volume");
  EXPECT_EQ(read(set, 2), kLong);
  EXPECT_EQ(read(set, 5), "far entry");
  EXPECT_EQ(read(set, 3), "<none>") << "no such entry";
  // 8191 is the highest number in range, so this is a lookup that finds no record, not a refused
  // number.
  EXPECT_EQ(set.entrySize(8191), 0u);
}

TEST_F(ArchiveSetTest, NumbersOutsideTheRangeAreRefusedByEveryOperation) {
  CachedArchiveSet set(env().platform(), 1 << 20);
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  uint8_t byte = 0;
  // Valid numbers run from 1 to 8191. The list holds both edges, their neighbours and the extremes
  // of the type, where computing an offset before checking the range would overflow.
  for (int32_t e : {0, -1, 8192, 8193, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(e);
    EXPECT_EQ(set.entrySize(e), 0u);
    EXPECT_FALSE(set.readEntry(e, &byte, 1));
    EXPECT_FALSE(set.preload(e));
    EXPECT_FALSE(set.stage(e));
    EXPECT_FALSE(set.unstage(e));
    EXPECT_FALSE(set.isStaged(e));
    EXPECT_EQ(set.fetch(e, true), nullptr);
    EXPECT_EQ(set.cachedSize(e), 0u);
  }
  EXPECT_EQ(set.cachedCount(), 0u);
  // The plain operations report failure by their result alone; questions come from the WithRetry
  // forms and from close().
  EXPECT_TRUE(env().boxes().empty());
}

TEST_F(ArchiveSetTest, AClosedSetRefusesEverything) {
  CachedArchiveSet set(env().platform(), 1 << 20);
  EXPECT_EQ(set.entrySize(1), 0u);
  EXPECT_EQ(set.fetch(1, true), nullptr);
  EXPECT_FALSE(set.stage(1));
  // Closing a set that was never opened has to be accepted as well.
  set.close();
}

TEST_F(ArchiveSetTest, AMissingEntryFetchesNoneAndLeavesTheCache) {
  CachedArchiveSet set(env().platform(), 16);  // smaller than either entry
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  ASSERT_NE(set.fetch(1, true), nullptr);
  // The lookup fails before any room is made, so entry 1 keeps its 10 bytes in the cache.
  EXPECT_EQ(set.fetch(3, true), nullptr);
  EXPECT_EQ(set.cachedCount(), 1u);
  EXPECT_EQ(set.cachedBytes(), 10);
}

TEST_F(ArchiveSetTest, AnEntryLargerThanTheBudgetEmptiesTheCache) {
  CachedArchiveSet set(env().platform(), 100);
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  ASSERT_NE(set.fetch(1, true), nullptr);
  ASSERT_NE(set.fetch(4, true), nullptr);
  EXPECT_EQ(set.cachedCount(), 2u);
  // The first two entries use 23 of the 100 bytes. The 700 bytes fit in no case, so both are
  // dropped, and the large entry is still cached and returned: the budget limits what is kept
  // beside the newest entry, not the entry itself.
  const uint8_t* large = set.fetch(2, true);
  EXPECT_EQ(text(large, kLong.size()), kLong);
  EXPECT_EQ(set.cachedCount(), 1u);
  EXPECT_EQ(set.cachedBytes(), static_cast<int64_t>(kLong.size()));
  EXPECT_EQ(set.cachedSize(2), kLong.size());
}

TEST_F(ArchiveSetTest, TheLeastRecentlyUsedEntryGoesFirst) {
  CachedArchiveSet set(env().platform(), 30);  // room for two of the small entries
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  ASSERT_NE(set.fetch(1, true), nullptr);  // 10 bytes
  ASSERT_NE(set.fetch(5, true), nullptr);  // 9 bytes
  // A hit has to renew the entry's age. Without that, entry 1 would be the oldest and would be
  // evicted in place of entry 5 below.
  ASSERT_NE(set.fetch(1, true), nullptr);  // 1 is now the most recent
  const int opens = env().files().opens;
  // 10 + 9 + 13 = 32 exceeds the budget of 30; dropping entry 5 leaves 23.
  ASSERT_NE(set.fetch(4, true), nullptr);  // 13 bytes: 5 goes
  EXPECT_GT(env().files().opens, opens);
  EXPECT_EQ(set.cachedCount(), 2u);
  const int before = env().files().opens;
  ASSERT_NE(set.fetch(1, true), nullptr);
  EXPECT_EQ(env().files().opens, before) << "1 stayed cached";
  ASSERT_NE(set.fetch(5, true), nullptr);
  EXPECT_GT(env().files().opens, before) << "5 was read again";
}

TEST_F(ArchiveSetTest, ARepeatedFetchReturnsTheSameDataWithoutTheFile) {
  CachedArchiveSet set(env().platform(), 1 << 20);
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  const uint8_t* first = set.fetch(4, true);
  ASSERT_NE(first, nullptr);
  // With the volume gone a second read could not succeed, so the same pointer can only come from
  // the cache.
  std::filesystem::remove(volumePath(2));
  const int opens = env().files().opens;
  EXPECT_EQ(set.fetch(4, true), first);
  EXPECT_EQ(set.cachedSize(4), 13u);
  EXPECT_EQ(env().files().opens, opens);
}

TEST_F(ArchiveSetTest, AFetchWithoutEvictionKeepsTheFirstDataValid) {
  CachedArchiveSet set(env().platform(), 12);
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  const uint8_t* first = set.fetch(1, true);
  ASSERT_NE(first, nullptr);
  // Passing false forbids eviction. That lets a caller hold two entries at once: 10 + 13 = 23
  // bytes stay cached against a budget of 12, and `first` still points to valid data.
  const uint8_t* second = set.fetch(4, false);
  EXPECT_EQ(text(second, 13), "second volume");
  EXPECT_EQ(text(first, 10), "first page");
  EXPECT_EQ(set.cachedBytes(), 23) << "beyond the budget until the next evicting fetch";
  // Evicting is allowed again, and neither old entry fits beside the new 9 bytes (13 + 9 = 22 and
  // 10 + 9 = 19, both above 12), so both go.
  ASSERT_NE(set.fetch(5, true), nullptr);
  EXPECT_EQ(set.cachedCount(), 1u);
  EXPECT_EQ(set.cachedBytes(), 9);
}

TEST_F(ArchiveSetTest, AStagedEntryIsReadFromItsPrivateCopy) {
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "CG", kEntryLimit));
  EXPECT_EQ(set.stagingFolder(), "") << "made only when needed";
  ASSERT_TRUE(set.stage(4));
  EXPECT_TRUE(set.isStaged(4));
  const std::filesystem::path folder = set.stagingFolder();
  EXPECT_EQ(folder.parent_path(), env().temp());
  // The name given to open() becomes part of the folder name; the rest after the dot is left
  // unchecked.
  EXPECT_EQ(folder.filename().string().rfind("QuillVantor_CG.", 0), 0u) << folder;
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // Only the owner may enter the folder, since the temporary directory is shared with other users.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(testing::readFile(folder / "temp4.qtm"), bytesOf("second volume"));

  // From here the staged copy is the only source left for entry 4.
  std::filesystem::remove(volumePath(2));
  EXPECT_EQ(read(set, 4), "second volume");
  set.close();
  EXPECT_FALSE(std::filesystem::exists(folder)) << "close removes the copies and their folder";
}

// A staged copy is a shortcut, not a requirement: when it has vanished, the read falls back to the
// volume.
TEST_F(ArchiveSetTest, AStagedEntryWhoseCopyIsGoneIsReadFromTheVolume) {
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "CG", kEntryLimit));
  ASSERT_TRUE(set.stage(1));
  std::filesystem::remove(std::filesystem::path(set.stagingFolder()) / "temp1.qtm");
  EXPECT_EQ(read(set, 1), "first page");
  EXPECT_TRUE(set.unstage(1)) << "a copy that is already gone counts as deleted";
}

// Memory is consulted before the staged copy and the volume. Both files are deleted after the
// preload, so the read and the second preload can succeed only from the resident data.
TEST_F(ArchiveSetTest, AResidentEntryIsReadFromMemoryWhenEverythingIsGone) {
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "MIDIStream", kEntryLimit));
  ASSERT_TRUE(set.stage(5));
  ASSERT_TRUE(set.preload(5));
  std::filesystem::remove(volumePath(2));
  std::filesystem::remove(std::filesystem::path(set.stagingFolder()) / "temp5.qtm");
  EXPECT_EQ(read(set, 5), "far entry");
  EXPECT_TRUE(set.preload(5));
}

TEST_F(ArchiveSetTest, StagingTwiceWritesOnceAndUnstagingNothingTouchesNothing) {
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "Wave", kEntryLimit));
  // Unstaging an entry that was never staged succeeds without a removal and without creating the
  // staging folder.
  EXPECT_TRUE(set.unstage(1));
  EXPECT_EQ(env().files().removes, 0);
  EXPECT_EQ(env().files().tempDirectories, 0);

  ASSERT_TRUE(set.stage(1));
  const auto copy = std::filesystem::path(set.stagingFolder()) / "temp1.qtm";
  // The replacement text marks the copy: if the second stage() wrote the file again, "first page"
  // would be back.
  testing::writeFile(copy, bytesOf("changed!!!"));
  ASSERT_TRUE(set.stage(1));
  EXPECT_EQ(testing::readFile(copy), bytesOf("changed!!!")) << "not written again";
  EXPECT_EQ(env().files().tempDirectories, 1);

  EXPECT_TRUE(set.unstage(1));
  EXPECT_FALSE(set.isStaged(1));
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(ArchiveSetTest, AFailedUnstageKeepsTheCopy) {
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "DATA", kEntryLimit));
  ASSERT_TRUE(set.stage(2));
  // Makes just the next removal fail. The entry must stay staged then, or its file would be left
  // behind with nothing tracking it.
  env().files().failRemoves = 1;
  EXPECT_FALSE(set.unstage(2));
  EXPECT_TRUE(set.isStaged(2));
  EXPECT_EQ(read(set, 2), kLong);
}

struct RetryCase {
  const char* name;
  int failures;        // removals that fail before one succeeds
  const char* script;  // the answers to the questions
  bool result;
  size_t boxes;
};

class UnstageRetryTest : public ArchiveSetTest, public ::testing::WithParamInterface<RetryCase> {
 protected:
  // Replaces the base SetUp instead of calling it, because useScript already builds the platform
  // and the volumes, here with the answers of the case.
  void SetUp() override { useScript(GetParam().script); }
};

TEST_P(UnstageRetryTest, AsksAfterEveryThreeFailures) {
  const RetryCase& c = GetParam();
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "DATA", kEntryLimit));
  ASSERT_TRUE(set.stage(1));
  env().files().failRemoves = c.failures;
  EXPECT_EQ(set.unstageWithRetry(1), c.result);
  ASSERT_EQ(env().boxes().size(), c.boxes);
  for (const auto& box : env().boxes()) {
    EXPECT_EQ(box.text, utf8(kUnstageFailedQuestion));
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.buttons, platform::BoxButtons::YesNo);
  }
  // Done while the set still exists, so that later removals succeed: the YesThenNo case makes six
  // attempts and has 94 of its 100 failures left.
  env().files().failRemoves = 0;
}

// Attempts run in groups of three with a question after each failed group. Two failures are
// followed by a third attempt that succeeds, so no box appears; three failures and a Yes lead to a
// fourth attempt; six failures need two Yes answers before the seventh.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnstageRetryTest,
    ::testing::Values(RetryCase{"SecondAttempt", 2, "", true, 0}, RetryCase{"ThreeFailuresThenNo", 3, "answer no\n", false, 1},
                      RetryCase{"YesThenFourthAttempt", 3, "answer yes\n", true, 1},
                      RetryCase{"YesYesThenSeventh", 6, "answer yes\nanswer yes\n", true, 2},
                      RetryCase{"YesThenNo", 100, "answer yes\nanswer no\n", false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArchiveSetTest, StageAndPreloadAskTheirOwnQuestions) {
  useScript("answer yes\nanswer no\n");
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "DATA", kEntryLimit));
  // Entry 3 does not exist, so each group of attempts fails: Yes starts a second group, and No
  // ends it after the second box.
  EXPECT_FALSE(set.stageWithRetry(3));
  // The script has no answers left by now, and the unanswered third box ends the retries just as
  // No does.
  EXPECT_FALSE(set.preloadWithRetry(3));
  ASSERT_EQ(env().boxes().size(), 3u);
  EXPECT_EQ(env().boxes()[0].text, utf8(kStageFailedQuestion));
  EXPECT_EQ(env().boxes()[1].text, utf8(kStageFailedQuestion));
  EXPECT_EQ(env().boxes()[2].text, utf8(kPreloadFailedQuestion));
  // Entry 4 exists and succeeds at once, which is why the number of boxes stays at three.
  EXPECT_TRUE(set.stageWithRetry(4));
  EXPECT_TRUE(set.preloadWithRetry(4));
  EXPECT_EQ(env().boxes().size(), 3u);
}

TEST_F(ArchiveSetTest, UnstageWithRetryCountsAnOutOfRangeNumberAsAFailure) {
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "DATA", kEntryLimit));
  // A refused number is retried and asked about like a failed removal. With the empty default
  // script, that single question ends the call.
  EXPECT_FALSE(set.unstageWithRetry(-5));
  EXPECT_EQ(env().boxes().size(), 1u);
}

TEST_F(ArchiveSetTest, CloseAsksForACopyItCannotDeleteAndGoesOn) {
  useScript("answer no\n");
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "DATA", kEntryLimit));
  ASSERT_TRUE(set.stage(1));
  ASSERT_TRUE(set.stage(2));
  const std::filesystem::path folder = set.stagingFolder();
  // The three failures are used up on entry 1, so the removal of entry 2 succeeds. This relies on
  // close() handling entry 1 first.
  env().files().failRemoves = 3;  // entry 1's three attempts
  set.close();
  EXPECT_EQ(env().boxes().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(folder / "temp1.qtm")) << "No leaves the file";
  EXPECT_FALSE(std::filesystem::exists(folder / "temp2.qtm"));
  EXPECT_FALSE(set.isOpen());
}

TEST_F(ArchiveSetTest, AnEntryOfAnotherVolumeTakesItsRecordFromThatVolumesMap) {
  // Volume 1's record for entry 4 names volume 2 with a wrong pointer index;
  // volume 2's own map has the right one, and it is the map read for it.
  auto volumes = testing::volumeBytes(twoVolumes());
  // A map record is three bytes, the volume number and then the pointer index with its low byte
  // first. Records start at entry 1, so entry 4 lies (4 - 1) * 3 = 9 bytes into the map.
  const size_t record = testing::mapOffset(volumes[0]) + 3 * 3;  // entry 4
  // Guards the offset: entry 4's record must name volume 2 before the next byte is overwritten.
  ASSERT_EQ(volumes[0][record], 2);
  volumes[0][record + 1] = 77;
  testing::writeFile(volumePath(1), volumes[0]);
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "DATA", kEntryLimit));
  EXPECT_EQ(read(set, 4), "second volume");
  EXPECT_EQ(read(set, 1), "first page");
}

TEST_F(ArchiveSetTest, AnotherVolumesMapIsReadThroughTheFileOpenedForItsEntry) {
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "DATA", kEntryLimit));
  const int opens = env().files().opens;
  EXPECT_EQ(set.entrySize(4), 13u);
  EXPECT_EQ(env().files().opens, opens + 1) << "volume 2 opened once for its map and the entry";
  // The map of volume 2 has replaced that of volume 1, so going back costs one more open.
  EXPECT_EQ(set.entrySize(1), 10u);
  EXPECT_EQ(env().files().opens, opens + 2) << "and volume 1 once to go back";
  EXPECT_EQ(read(set, 4), "second volume");
  EXPECT_EQ(read(set, 1), "first page");
}

// Corrupt volumes: each damage makes its entry fail, nothing more.
enum class Anchor { FileStart, Map, Entry1, Entry2 };

// The patch is applied before the cut, and both are measured from the anchor plus the offset.
struct Corruption {
  const char* name;
  Anchor anchor;   // offsets count from here in volume 1
  size_t offset;   // where the patch goes
  std::vector<uint8_t> patch;
  // When set, volume 1 is cut this many bytes after the anchor. A cut
  // canonical volume loses its map, which comes last; the map-first layout
  // keeps it, with entry 2 last in the file.
  std::optional<size_t> cutAfter = std::nullopt;
  // The entry expected to fail. The cut cases name entry 2, as it is the one at the end of the
  // file.
  int32_t damaged = 1;
  // Only the data length is damaged: a raw read of a buffer the caller
  // sized itself still finds its bytes (entrySize is what refuses).
  bool dataLengthOnly = false;
};

// Volume 1 of twoVolumes() holds entry 1 at pointer 1 (offset 3) and the
// 700 bytes of entry 2 at pointer 2.
const Corruption kCorruptions[] = {
    {"PointerIndexZero", Anchor::Map, 0, {1, 0, 0}},
    {"PointerIndexBeyondTheTable", Anchor::Map, 0, {1, 0xFF, 0x1F}},
    {"PointerIndexAboveTheLimit", Anchor::Map, 0, {1, 0x00, 0x20}},
    {"VolumeBeyondTheNames", Anchor::Map, 0, {27, 1, 0}},
    {"VolumeWithoutAFile", Anchor::Map, 0, {9, 1, 0}},
    {"SectorBeyondTheFile", Anchor::FileStart, 3, {0xFF, 0xFF, 0xFF}},
    {"HeaderShorterThanItsFields", Anchor::Entry1, 0, {4, 0, 0, 0}},
    {"HugeHeaderLength", Anchor::Entry1, 0, {0xFF, 0xFF, 0xFF, 0x7F}},
    {"HugeDataLength", Anchor::Entry1, 4, {0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt, 1, true},
    {"DataPastTheEnd", Anchor::Entry1, 4, {0x00, 0x10, 0x00, 0x00}, std::nullopt, 1, true},
    {"HeaderCutShort", Anchor::Entry2, 0, {}, 2, 2},
    {"DataCutShort", Anchor::Entry2, 0, {}, 8, 2},
};

class CorruptVolumeTest : public ArchiveSetTest, public ::testing::WithParamInterface<Corruption> {
 protected:
  // Looks the place up in the bytes it is given, so it holds for either layout as long as the
  // volume has already been rearranged.
  static size_t offsetOf(const std::vector<uint8_t>& volume, Anchor anchor) {
    switch (anchor) {
      case Anchor::FileStart: return 0;
      case Anchor::Map: return testing::mapOffset(volume);
      case Anchor::Entry1: return testing::entryOffset(volume, 1);
      case Anchor::Entry2: return testing::entryOffset(volume, 2);
    }
    return 0;
  }
};

TEST_P(CorruptVolumeTest, TheDamagedEntryFailsAndTheOthersStillRead) {
  const Corruption& c = GetParam();
  auto volumes = testing::volumeBytes(twoVolumes());
  auto bytes = c.cutAfter ? testing::withMapFirst(volumes[0]) : volumes[0];
  const size_t at = offsetOf(bytes, c.anchor) + c.offset;
  std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  // A cut at 2 ends the file inside entry 2's header length. A cut at 8 keeps both length fields
  // and removes all 700 data bytes.
  if (c.cutAfter) bytes.resize(at + *c.cutAfter);
  testing::writeFile(volumePath(1), bytes);

  CachedArchiveSet set(env().platform(), 1 << 20);
  // Opening still succeeds with every one of these damages; they come to light only when the entry
  // is looked up.
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  EXPECT_EQ(set.entrySize(c.damaged), 0u);
  EXPECT_EQ(set.fetch(c.damaged, true), nullptr);
  EXPECT_FALSE(set.preload(c.damaged));
  EXPECT_FALSE(set.stage(c.damaged));
  // Exactly the ten bytes of entry 1's data, so a read that trusts the caller's size can still
  // succeed when just the stored data length is wrong.
  uint8_t buffer[10] = {};
  EXPECT_EQ(set.readEntry(c.damaged, buffer, sizeof buffer), c.dataLengthOnly);
  // What is wrong names the entry, for the detail line and stderr.
  EXPECT_NE(set.problem().find("entry " + std::to_string(c.damaged)), std::string::npos) << set.problem();
  EXPECT_EQ(read(set, 4), "second volume");
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptVolumeTest, ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArchiveSetTest, AnEntrysPlaceIsReadOnceAndItsDataInOneOpen) {
  CachedArchiveSet set(env().platform(), 1 << 20);
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  ASSERT_EQ(set.entrySize(4), 13u);
  const int opens = env().files().opens;
  EXPECT_EQ(set.entrySize(4), 13u);
  EXPECT_EQ(env().files().opens, opens) << "its place is known";
  EXPECT_EQ(text(set.fetch(4, true), 13), "second volume");
  // The place found by entrySize is reused, so the fetch opens the volume once, for the data.
  EXPECT_EQ(env().files().opens, opens + 1);
  EXPECT_EQ(read(set, 1), "first page");
  EXPECT_EQ(read(set, 4), "second volume");
}

TEST_F(ArchiveSetTest, ADamagedEntryIsNamedAgainEachTimeAndAfterClose) {
  auto volumes = testing::volumeBytes(twoVolumes());
  const size_t at = testing::entryOffset(volumes[0], 1);
  volumes[0][at] = 4;  // a header shorter than its own fields
  testing::writeFile(volumePath(1), volumes[0]);
  CachedArchiveSet set(env().platform(), 1 << 20);
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  EXPECT_EQ(set.entrySize(1), 0u);
  const std::string damaged = set.problem();
  EXPECT_EQ(damaged, volumePath(1).string() + ": entry 1 is damaged: its header is 4 bytes long");
  // A good read in between must not keep the next failure on entry 1 from being reported in the
  // same words.
  EXPECT_EQ(read(set, 4), "second volume");
  EXPECT_EQ(set.fetch(1, true), nullptr);
  EXPECT_EQ(set.problem(), damaged);
  EXPECT_EQ(set.entrySize(1), 0u);
  set.close();
  EXPECT_EQ(set.problem(), damaged);
}

TEST_F(ArchiveSetTest, TheMapBeforeTheEntriesReadsAsWell) {
  auto volumes = testing::volumeBytes(twoVolumes());
  // Both volumes are rearranged because each supplies its own map when its entries are read. The
  // map is found through pointer 0, so its position in the file does not matter.
  for (int v = 1; v <= 2; ++v) testing::writeFile(volumePath(v), testing::withMapFirst(volumes[v - 1]));
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "DATA", kEntryLimit));
  EXPECT_EQ(read(set, 5), "far entry");
  EXPECT_EQ(read(set, 2), kLong);
}

TEST_F(ArchiveSetTest, NumbersAboveTheHighestEntryFindNothing) {
  // The engine reads a whole map's worth of records from pointer 0. Entry
  // 1's data is made of records naming entry 1 itself: a map followed by
  // entries would hand it out for numbers above 2; a map that comes last
  // leaves nothing but the end of the file there.
  std::string records;
  // The explicit length of 3 is needed because the last byte is zero; without it the string would
  // end after two bytes. 300 records make 900 bytes.
  for (int i = 0; i < 300; ++i) records += std::string("\x01\x01\x00", 3);
  VolumeSet single;
  single.entries = {entry(1, 1, 1, records), entry(2, 1, 2, "two")};
  const auto volumes = testing::volumeBytes(single);
  testing::writeFile(volumePath(1), volumes[0]);
  // Removes the second volume written by SetUp, which does not belong to this single-volume set.
  std::filesystem::remove(volumePath(2));

  CachedArchiveSet set(env().platform(), 1 << 20);
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  EXPECT_EQ(text(set.fetch(2, true), 3), "two");
  int found = 0;
  for (int32_t e = 3; e < kEntryLimit; ++e) {
    if (set.entrySize(e) != 0 || set.fetch(e, true) != nullptr) ++found;
  }
  EXPECT_EQ(found, 0);
  EXPECT_EQ(set.cachedCount(), 1u) << "entry 2 only";

  // The fixture does what it says: with the map first, entry 1's bytes are read as records.
  testing::writeFile(volumePath(1), testing::withMapFirst(volumes[0]));
  // A new set is used because the first one is still open with what it read from the old layout.
  CachedArchiveSet mapFirst(env().platform(), 1 << 20);
  ASSERT_TRUE(mapFirst.open(names(), "SNR", kEntryLimit));
  // Entry 200's record would lie 199 * 3 = 597 bytes into the map, which here falls inside entry
  // 1's data. The record found there names entry 1, so the size is that entry's 900.
  EXPECT_EQ(mapFirst.entrySize(200), records.size());
}

TEST_F(ArchiveSetTest, AVolumeTooShortForPointerZeroCannotOpen) {
  // Two bytes cannot hold the three-byte pointer 0, without which the map cannot be found.
  testing::writeFile(volumePath(1), {1, 0});
  ArchiveSet set(env().platform());
  EXPECT_FALSE(set.open(names(), "SNR", kEntryLimit));
}

TEST_F(ArchiveSetTest, ALinkMapBeyondTheFileMeansNoEntries) {
  auto volumes = testing::volumeBytes(twoVolumes());
  volumes[0][0] = 0xF0;  // map at sector 0xF0, past the end
  testing::writeFile(volumePath(1), volumes[0]);
  ArchiveSet set(env().platform());
  // Pointer 0 itself is readable, so the open succeeds. Entry 4 is lost too, although volume 2 is
  // intact, because volume 1's map is what leads to it.
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  EXPECT_EQ(set.entrySize(1), 0u);
  EXPECT_EQ(set.entrySize(4), 0u);
}

TEST_F(ArchiveSetTest, VolumeNamesAreMatchedIgnoringCase) {
  // The name table keeps the old spelling, so on a case-sensitive file system an exact match would
  // miss the renamed file.
  std::filesystem::rename(volumePath(1), env().game() / "adisk.qrc");
  ArchiveSet set(env().platform());
  ASSERT_TRUE(set.open(names(), "SNR", kEntryLimit));
  EXPECT_EQ(read(set, 1), "first page");
}

}  // namespace
}  // namespace vantor::archive
