// Save slots on disk: new files, saves through a temporary file, the save
// directory, failed writes, copies and file times, and saves killed at
// random moments.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "archive/save_store.h"
#include "platform/cp932_codec.h"
#include "platform/posix/files.h"
#include "tests/support/scratch_directory.h"
#include "tests/archive/volume_files.h"

namespace vantor::archive {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty vector, so a comparison with a real image fails instead of
// throwing.
std::vector<uint8_t> bytesOf(const fs::path& path) { return testing::readFile(path); }

// Only page 0 is in use, and all its 65 537 values hold `fill`, so one value read after a load
// tells which save the file came from.
SaveRecord recordWith(std::vector<std::string> strings, uint16_t fill) {
  SaveRecord r;
  r.settings = {16, 1, 2, 3, 16, 5, 6, 7};
  r.selectionSlots.assign(256, SaveSlotRect{0, 0, 639, 399});
  r.messageSlots.assign(256, SaveSlotRect{8, 300, 631, 391});
  r.page = 2;
  r.position = 40;
  r.strings = std::move(strings);
  r.callStack = {0xEE, 0, 0, 0, 0};
  r.pages.resize(257);
  r.pages[0].inUse = true;
  r.pages[0].values.assign(65537, fill);
  return r;
}

// Files whose writes, flushes or renames can be made to fail.
class FailingFiles final : public platform::Files {
 public:
  explicit FailingFiles(platform::Files& inner) : inner_(inner) {}
  // Can be changed between calls. A file keeps the setting it was opened under, while rename looks
  // at the current one.
  enum class Fail { Nothing, Write, Flush, Rename } fail = Fail::Nothing;

  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override {
    auto file = inner_.open(path, mode);
    // Reads are passed through, and so is a failed open, which means a FailingFile has an inner
    // file to forward to. A rename failure needs no wrapper because rename itself reports it.
    if (!file || mode == platform::OpenMode::Read || fail == Fail::Nothing || fail == Fail::Rename) return file;
    return std::make_unique<FailingFile>(std::move(file), fail);
  }
  bool exists(const std::string& path) override { return inner_.exists(path); }
  bool isDirectory(const std::string& path) override { return inner_.isDirectory(path); }
  bool remove(const std::string& path) override { return inner_.remove(path); }
  bool rename(const std::string& from, const std::string& to) override {
    // A failing rename stops before the inner call, so both names stay on disk as they were.
    return fail != Fail::Rename && inner_.rename(from, to);
  }
  bool makeDirectory(const std::string& path) override { return inner_.makeDirectory(path); }
  bool removeDirectory(const std::string& path) override { return inner_.removeDirectory(path); }
  std::vector<std::string> list(const std::string& directory) override { return inner_.list(directory); }
  std::string currentDirectory() override { return inner_.currentDirectory(); }
  bool changeDirectory(const std::string& path) override { return inner_.changeDirectory(path); }
  std::string tempPath() override { return inner_.tempPath(); }
  std::string makePrivateTempDirectory(const std::string& prefix) override {
    return inner_.makePrivateTempDirectory(prefix);
  }
  std::optional<uint64_t> freeSpace(const std::string& path) override { return inner_.freeSpace(path); }
  std::string resolveGameName(std::string_view name) override { return inner_.resolveGameName(name); }
  std::string resolveGameNameIn(const std::string& directory, std::string_view name) override {
    return inner_.resolveGameNameIn(directory, name);
  }
  std::optional<platform::FileTime> lastWriteTime(const std::string& path) override {
    return inner_.lastWriteTime(path);
  }
  bool syncDirectory(const std::string& directory) override { return inner_.syncDirectory(directory); }

 private:
  // A full disk after 1000 bytes, or a flush that fails.
  class FailingFile final : public platform::File {
   public:
    FailingFile(std::unique_ptr<platform::File> inner, Fail fail) : inner_(std::move(inner)), fail_(fail) {}
    size_t read(void* buffer, size_t size) override { return inner_->read(buffer, size); }
    size_t write(const void* buffer, size_t size) override {
      if (fail_ != Fail::Write) return inner_->write(buffer, size);
      // The disk fills up in the middle of a write: with 900 bytes written, a write of 300 passes
      // 100 on and returns that short count, and the next one writes 0.
      const size_t room = written_ >= 1000 ? 0 : std::min<size_t>(size, 1000 - written_);
      written_ += room;
      return inner_->write(buffer, room);
    }
    bool seek(int64_t offset) override { return inner_->seek(offset); }
    int64_t tell() override { return inner_->tell(); }
    int64_t size() override { return inner_->size(); }
    // The failing flush does not reach the inner file; the caller learns of it from the result
    // alone.
    bool flush() override { return fail_ != Fail::Flush && inner_->flush(); }

   private:
    std::unique_ptr<platform::File> inner_;
    Fail fail_;
    // Counted per opened file, so each new file gets its own 1000 bytes.
    size_t written_ = 0;
  };

  platform::Files& inner_;
};

class SaveStoreTest : public ::testing::Test {
 protected:
  // The members are built in the order of their declaration: the codec before the files that take
  // it, and the files before the store. The scratch directory comes first and so goes last.
  SaveStoreTest() : files_(codec_), store_(files_) {
    VolumeNameTable names;
    // The table is indexed by slot number, so index 0 stays unset: slot 1 is ASLEEP.QVK, slot 3 is
    // CSLEEP.QVK.
    for (int v = 1; v <= kVolumeCount; ++v) names[static_cast<size_t>(v)] = dir_.path().string() + "/" + char('A' + v - 1) + "SLEEP.QVK";
    store_.setSlotNames(names);
  }
  fs::path slotPath(int slot) const { return dir_.path() / (std::string(1, char('A' + slot - 1)) + "SLEEP.QVK"); }
  // Runs the whole sequence of a save: create, save, close. Creating a slot that exists keeps its
  // contents, which saveSlot then takes as the old image, and the slot is closed even when the
  // save fails.
  bool save(int slot, uint32_t parts, const SaveRecord& r) {
    if (!store_.createSlotFile(slot)) return false;
    const bool ok = store_.saveSlot(slot, parts, r);
    store_.closeSlotFile(slot);
    return ok;
  }
  // A slot that cannot be opened is reported as Unreadable before the record is handed to the
  // store.
  SaveFault load(int slot, uint32_t parts, SaveRecord& r) {
    if (!store_.openSlotForReading(slot)) return SaveFault::Unreadable;
    const SaveFault fault = store_.loadSlot(slot, parts, r);
    store_.closeSlotFile(slot);
    return fault;
  }
  // Nothing but the slot files: no temporary file is left behind.
  std::set<std::string> entries() const {
    // The set sorts the names, so the order in which the directory lists them does not matter.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.insert(e.path().filename().string());
    return names;
  }

  testing::ScratchDirectory dir_;
  platform::Cp932Codec codec_;
  platform::PosixFiles files_;
  SaveStore store_;
};

// Slots run from 1 to 26, so 0 and 27 are refused. Opening slot 3 for reading fails while it has
// no file and must not create one; the final listing shows that none of the refused calls left
// anything.
TEST_F(SaveStoreTest, ANewSlotFileIsThe4160BytesOfANewImage) {
  EXPECT_FALSE(store_.createSlotFile(0));
  EXPECT_FALSE(store_.createSlotFile(27));
  EXPECT_FALSE(store_.openSlotForReading(3));
  ASSERT_TRUE(store_.createSlotFile(3));
  store_.closeSlotFile(3);
  EXPECT_EQ(bytesOf(slotPath(3)), newSaveFileImage());
  EXPECT_EQ(entries(), (std::set<std::string>{"CSLEEP.QVK"}));
}

TEST_F(SaveStoreTest, ASaveLeavesExactlyTheRewrittenBytesAndNoTemporaryFile) {
  // The long record goes first, so the second save ends earlier in the file and leaves old bytes
  // behind its end mark.
  const SaveRecord longer = recordWith({"a long string", std::string(500, 'y')}, 1);
  const SaveRecord shorter = recordWith({"short"}, 2);
  ASSERT_TRUE(save(1, kFullSave, longer));
  const std::vector<uint8_t> first = bytesOf(slotPath(1));
  EXPECT_EQ(first, rewriteSaveImage(newSaveFileImage(), kFullSave, longer));
  ASSERT_TRUE(save(1, kFullSave, shorter));
  EXPECT_EQ(bytesOf(slotPath(1)), rewriteSaveImage(first, kFullSave, shorter));  // the tail stays
  EXPECT_EQ(entries(), (std::set<std::string>{"ASLEEP.QVK"}));

  // Three strings are offered but the file holds one: the load replaces the first and leaves the
  // other two as they were.
  SaveRecord r = recordWith({"", "", ""}, 0);
  ASSERT_EQ(load(1, kFullSave, r), SaveFault::None);
  EXPECT_EQ(r.strings, (std::vector<std::string>{"short", "", ""}));
  // Index 65536 is the last value of the page, so this also shows that the page was read to its
  // end.
  EXPECT_EQ(r.pages[0].values[65536], 2);
}

TEST_F(SaveStoreTest, AFailedWriteFlushOrRenameReportsFailureAndKeepsTheOldFile) {
  FailingFiles failing(files_);
  SaveStore store(failing);
  VolumeNameTable names;
  names[1] = slotPath(1).string();
  store.setSlotNames(names);
  ASSERT_TRUE(store.createSlotFile(1));
  // The old file is written while nothing fails, to give the bytes each failed save below must
  // leave in place.
  ASSERT_TRUE(store.saveSlot(1, kFullSave, recordWith({"old"}, 1)));
  store.closeSlotFile(1);
  const std::vector<uint8_t> old = bytesOf(slotPath(1));
  for (auto fail : {FailingFiles::Fail::Write, FailingFiles::Fail::Flush, FailingFiles::Fail::Rename}) {
    failing.fail = fail;
    // Succeeds under each failure because the slot file already exists; the failure has to show in
    // saveSlot. Page 0 alone takes 131 074 bytes, far over the 1000 that the failing disk accepts.
    ASSERT_TRUE(store.createSlotFile(1));
    EXPECT_FALSE(store.saveSlot(1, kFullSave, recordWith({"new"}, 2)));
    store.closeSlotFile(1);
    EXPECT_EQ(bytesOf(slotPath(1)), old);
    EXPECT_EQ(entries(), (std::set<std::string>{"ASLEEP.QVK"}));
  }
  // A new slot file that cannot be written is not created.
  failing.fail = FailingFiles::Fail::Write;
  names[2] = slotPath(2).string();
  store.setSlotNames(names);
  // Here the slot has no file, so creating it must write the 4160 bytes of a new image, which also
  // passes the 1000-byte limit. The part that was written must not stay behind under the slot's
  // name.
  EXPECT_FALSE(store.createSlotFile(2));
  EXPECT_FALSE(fs::exists(slotPath(2)));
}

TEST_F(SaveStoreTest, TheSaveDirectoryTakesEveryWriteAndIsReadFirst) {
  testing::ScratchDirectory saves;
  VolumeNameTable names;
  names[1] = "ASLEEP.QVK";
  names[2] = "bsleep.qvk";
  const fs::path before = fs::current_path();
  // The slot names are relative here, so the current directory plays the game folder. It belongs
  // to the whole process, which is why the previous one is kept and set again at the end.
  fs::current_path(dir_.path());
  SaveStore store(files_);
  store.setSlotNames(names);
  store.setSaveDirectory(saves.path().string());

  // A slot the game folder holds (found whatever its case) is the old file
  // of the save; the save itself goes to the save directory.
  const std::vector<uint8_t> shipped = rewriteSaveImage(newSaveFileImage(), kFullSave, recordWith({"shipped"}, 5));
  // The file on disk is in capitals while the table says bsleep.qvk, so opening slot 2 depends on
  // the search that ignores case.
  testing::writeFile(dir_.path() / "BSLEEP.QVK", shipped);
  SaveRecord r = recordWith({""}, 0);
  ASSERT_TRUE(store.openSlotForReading(2));
  EXPECT_EQ(store.loadSlot(2, kFullSave, r), SaveFault::None);
  store.closeSlotFile(2);
  EXPECT_EQ(r.strings[0], "shipped");
  ASSERT_TRUE(store.createSlotFile(2));
  // Saves the strings alone, so every other part must come from the shipped file. The new file
  // takes its spelling from the slot table, not from the file in the game folder.
  ASSERT_TRUE(store.saveSlot(2, kSaveStrings, recordWith({"mine"}, 0)));
  store.closeSlotFile(2);
  EXPECT_EQ(bytesOf(dir_.path() / "BSLEEP.QVK"), shipped);
  EXPECT_EQ(bytesOf(saves.path() / "bsleep.qvk"), rewriteSaveImage(shipped, kSaveStrings, recordWith({"mine"}, 0)));
  // Both directories now hold slot 2; reading "mine" proves that the save directory is looked at
  // first.
  ASSERT_TRUE(store.openSlotForReading(2));
  EXPECT_EQ(store.loadSlot(2, kFullSave, r), SaveFault::None);
  store.closeSlotFile(2);
  EXPECT_EQ(r.strings[0], "mine");

  // A new slot is created only in the save directory; copies land there too.
  ASSERT_TRUE(store.createSlotFile(1));
  store.closeSlotFile(1);
  EXPECT_TRUE(fs::exists(saves.path() / "ASLEEP.QVK"));
  EXPECT_FALSE(fs::exists(dir_.path() / "ASLEEP.QVK"));
  // Removed so that the copy has to create the file itself.
  fs::remove(saves.path() / "ASLEEP.QVK");
  // The target comes first and the source second: slot 2 is copied over slot 1.
  ASSERT_TRUE(store.copySlot(1, 2));
  EXPECT_EQ(bytesOf(saves.path() / "ASLEEP.QVK"), bytesOf(saves.path() / "bsleep.qvk"));
  fs::current_path(before);
}

TEST_F(SaveStoreTest, CopiesAndFileTimes) {
  EXPECT_FALSE(store_.copySlot(3, 5));  // no source
  EXPECT_FALSE(store_.slotFileTime(5).has_value());
  ASSERT_TRUE(save(5, kFullSave, recordWith({"five"}, 5)));
  // Slot 3 starts out longer than slot 5, so equal bytes after the copy show that nothing of the
  // old target remains behind the copied data.
  ASSERT_TRUE(save(3, kFullSave, recordWith({std::string(300, 't')}, 3)));
  ASSERT_TRUE(store_.copySlot(3, 5));
  EXPECT_EQ(bytesOf(slotPath(3)), bytesOf(slotPath(5)));
  // Slot 5 exists by now, so the refusal comes from the target number 0.
  EXPECT_FALSE(store_.copySlot(0, 5));

  struct stat info;
  ASSERT_EQ(::stat(slotPath(5).c_str(), &info), 0);
  struct tm local;
  // The store reports local time, with the year in full and months from 1, while struct tm counts
  // years from 1900 and months from 0. The day of the week is the same in both, with Sunday as 0.
  ASSERT_TRUE(::localtime_r(&info.st_mtim.tv_sec, &local));
  const auto time = store_.slotFileTime(5);
  ASSERT_TRUE(time.has_value());
  EXPECT_EQ(time->year, local.tm_year + 1900);
  EXPECT_EQ(time->month, local.tm_mon + 1);
  EXPECT_EQ(time->day, local.tm_mday);
  EXPECT_EQ(time->hour, local.tm_hour);
  EXPECT_EQ(time->minute, local.tm_min);
  EXPECT_EQ(time->second, local.tm_sec);
  EXPECT_EQ(time->dayOfWeek, local.tm_wday);
}

// A child saves two different records in turn without end and is killed
// at a random moment; each time the slot file must load and be one of the
// two saves, byte for byte.
TEST_F(SaveStoreTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  constexpr int kKills = 200;
  // The strings differ by 2999 bytes, so saving B over A leaves a tail and the file's bytes depend
  // on what was saved before. The fill values tell the two apart after a load.
  const SaveRecord a = recordWith({std::string(3000, 'a')}, 0xAAAA);
  const SaveRecord b = recordWith({"b"}, 0xBBBB);
  ASSERT_TRUE(save(1, kFullSave, a));
  // The files the loop can leave: A over B's tail and B over A's.
  std::set<std::vector<uint8_t>> images{bytesOf(slotPath(1))};
  // Each round saves A and B over every image known so far. A round can at most triple the set, so
  // four rounds give no more than 81 images, fewer where rewrites repeat. They are collected in
  // `next` because images added to the set being walked could be visited in the same round.
  for (int i = 0; i < 4; ++i) {
    std::set<std::vector<uint8_t>> next = images;
    for (const auto& image : images) {
      next.insert(rewriteSaveImage(image, kFullSave, a));
      next.insert(rewriteSaveImage(image, kFullSave, b));
    }
    images = std::move(next);
  }

  // Kills land anywhere within about three saves.
  const auto started = std::chrono::steady_clock::now();
  // One save of each record is timed and the sum halved, since they differ in size. Ending with A
  // leaves a file that is among the expected images.
  ASSERT_TRUE(save(1, kFullSave, b));
  ASSERT_TRUE(save(1, kFullSave, a));
  const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started) / 2;
  // At least 2000 microseconds: a save of 1500 gives a range up to 4500, but one of 400 gives 2000
  // instead of 1200, so that a child has time to start.
  const auto longest = static_cast<useconds_t>(std::max<int64_t>(3 * perSave.count(), 2000));
  // The fixed seed repeats the same random numbers in every run, though the delays still scale
  // with the measured save time.
  std::mt19937 random(12345);
  int sawA = 0, sawB = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    // Taken before the fork so that the child can compare it with getppid. If the test process
    // dies, the child gets another parent and its endless loop ends.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Even rounds start with A and odd ones with B, so an early kill does not favour one record.
      for (bool useA = kill % 2 == 0; ::getppid() == parent; useA = !useA) save(1, kFullSave, useA ? a : b);
      ::_exit(0);
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, longest)(random));
    ::kill(child, SIGKILL);
    // Waiting until the child is gone ensures that nothing writes to the slot while it is read
    // below, and that no dead child is left uncollected.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const std::vector<uint8_t> now = bytesOf(slotPath(1));
    // The strict check: the whole file must equal one of the expected images, so a mix of two
    // saves fails even if it would still load.
    ASSERT_TRUE(images.count(now)) << "kill " << kill << ": a torn file of " << now.size() << " bytes";
    SaveRecord r = recordWith({""}, 0);
    ASSERT_EQ(load(1, kFullSave, r), SaveFault::None) << "kill " << kill;
    // One value is enough to name the record, as the bytes have already been matched against whole
    // images.
    ASSERT_TRUE(r.pages[0].values[100] == 0xAAAA || r.pages[0].values[100] == 0xBBBB);
    (r.pages[0].values[100] == 0xAAAA ? sawA : sawB)++;
  }
  // Both saves were seen whole, so kills landed between and inside saves.
  EXPECT_GT(sawA, 0);
  // If one record never showed up, the kills would not have exercised the change from one save to
  // the other.
  EXPECT_GT(sawB, 0);
}

}  // namespace
}  // namespace vantor::archive
