// The save file's bytes: a new file, the rewrite a save makes (blocks in
// order, the table of contents, the end mark, the tail), the load of its
// parts, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "archive/little_endian.h"
#include "archive/save_format.h"
#include "archive/save_record.h"

namespace vantor::archive {
namespace {

uint32_t u32At(const std::vector<uint8_t>& bytes, size_t at) { return readU32(bytes.data() + at); }
uint16_t u16At(const std::vector<uint8_t>& bytes, size_t at) { return readU16(bytes.data() + at); }
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t pageEntry(int p) { return kSavePageEntries + 4 * static_cast<uint32_t>(p); }

bool isEndMark(const std::vector<uint8_t>& bytes, size_t at) {
  if (at + kSaveEndMarkSize > bytes.size()) return false;
  for (size_t i = 0; i < kSaveEndMarkSize; ++i)
    if (bytes[at + i] != 0xFF) return false;
  return true;
}

// The engine's state in miniature: 257 pages (0 with its 65 537 values, 3
// with four), two windows of 256 slots, a few strings and a call stack.
SaveRecord sampleRecord(std::vector<std::string> strings) {
  SaveRecord r;
  r.settings = {static_cast<uint8_t>(300 & 0xFF), 1, 2, 3, 16, 5, 6, 7};
  r.selectionSlots.assign(256, SaveSlotRect{10, 20, 109, 59});
  r.messageSlots.assign(256, SaveSlotRect{-4, 300, 635, 399});
  r.page = 7;
  r.position = 0x1234;
  r.strings = std::move(strings);
  r.callStack = {0xEE, 1, 2, 3, 4};
  r.pages.resize(257);
  r.pages[0].inUse = true;
  r.pages[0].values.assign(65537, 0);
  for (uint32_t i = 0; i < 65537; ++i) r.pages[0].values[i] = static_cast<uint16_t>(i * 7);
  r.pages[3].inUse = true;
  r.pages[3].values = {0x1111, 0x2222, 0x3333, 0x4444};
  return r;
}

TEST(SaveFormat, ANewFileIsIdentificationVersionAndZeros) {
  const std::vector<uint8_t> image = newSaveFileImage();
  ASSERT_EQ(image.size(), 4160u);
  EXPECT_EQ(std::memcmp(image.data(), "Vantor3.5 SaveData(c)QUILL-MARK\0", 32), 0);
  EXPECT_EQ(u32At(image, 32), 0x00350200u);
  for (size_t i = 36; i < image.size(); ++i) ASSERT_EQ(image[i], 0) << i;
}

TEST(SaveFormat, AFullSaveLaysOutTheStateAreaBlocksAndEndMark) {
  const SaveRecord record = sampleRecord({"abc", "de"});
  const std::vector<uint8_t> image = rewriteSaveImage(newSaveFileImage(), kFullSave, record);

  EXPECT_EQ(std::memcmp(image.data(), "Vantor3.5 SaveData(c)QUILL-MARK\0", 32), 0);
  // The window settings: font size 300 keeps its low 8 bits (44).
  const uint8_t settings[8] = {44, 1, 2, 3, 16, 5, 6, 7};
  EXPECT_EQ(std::memcmp(image.data() + 64, settings, 8), 0);
  EXPECT_EQ(u32At(image, 80), 7u);
  EXPECT_EQ(u32At(image, 84), 0x1234u);
  // Slots: left, top, width, height.
  EXPECT_EQ(u16At(image, 96), 10);
  EXPECT_EQ(u16At(image, 98), 20);
  EXPECT_EQ(u16At(image, 100), 100);
  EXPECT_EQ(u16At(image, 102), 40);
  EXPECT_EQ(u16At(image, 1120 + 127 * 8), 0xFFFC);  // -4
  EXPECT_EQ(u16At(image, 1120 + 127 * 8 + 4), 640);

  // Call stack at 4096, strings behind it, then pages 0 and 3.
  EXPECT_EQ(u32At(image, 2144), 4096u);
  EXPECT_EQ(u32At(image, 4096), 5u);
  EXPECT_EQ(image[4096 + 16], 0xEE);
  const uint32_t strings = 4096 + 16 + 5;
  EXPECT_EQ(u32At(image, 2148), strings);
  EXPECT_EQ(u32At(image, strings), 7u);      // "abc\0de\0"
  EXPECT_EQ(u32At(image, strings + 4), 2u);  // two strings
  EXPECT_EQ(std::memcmp(image.data() + strings + 16, "abc\0de\0", 7), 0);
  const uint32_t page0 = strings + 16 + 7;
  EXPECT_EQ(u32At(image, pageEntry(0)), page0);
  EXPECT_EQ(u32At(image, page0), 2u * 65537);
  EXPECT_EQ(u32At(image, page0 + 4), 0u);
  EXPECT_EQ(u16At(image, page0 + 16 + 2 * 65536), static_cast<uint16_t>(65536 * 7));
  const uint32_t page3 = page0 + 16 + 2 * 65537;
  EXPECT_EQ(u32At(image, pageEntry(3)), page3);
  EXPECT_EQ(u32At(image, page3), 8u);
  EXPECT_EQ(u32At(image, page3 + 4), 3u);
  EXPECT_EQ(u16At(image, page3 + 16 + 6), 0x4444);
  EXPECT_EQ(u32At(image, pageEntry(1)), 0u);
  const size_t end = page3 + 16 + 8;
  EXPECT_TRUE(isEndMark(image, end));
  EXPECT_EQ(image.size(), end + 256);

  SaveFile file;
  ASSERT_EQ(readSaveFile(image, file), SaveFault::None);
  EXPECT_EQ(file.endMarkOffset, end);
  EXPECT_TRUE(file.endMarkPresent);
}

TEST(SaveFormat, LongerStringsMoveThePageBlocksAndShorterOnesLeaveTheTail) {
  const std::vector<uint8_t> first = rewriteSaveImage(newSaveFileImage(), kFullSave, sampleRecord({"abc", "de"}));
  const std::vector<uint8_t> longer =
      rewriteSaveImage(first, kFullSave, sampleRecord({"abc", "de", std::string(100, 'x')}));
  // 101 more bytes of strings: every page block 101 bytes further back.
  EXPECT_EQ(u32At(longer, pageEntry(0)), u32At(first, pageEntry(0)) + 101);
  EXPECT_EQ(u32At(longer, pageEntry(3)), u32At(first, pageEntry(3)) + 101);
  EXPECT_EQ(longer.size(), first.size() + 101);
  EXPECT_TRUE(isEndMark(longer, longer.size() - 256));

  // Back to the short strings: the blocks move forward again, the end mark
  // follows the last block, and the 101 bytes behind it are the old ones.
  // So are the 8 header bytes of each block that a save does not write.
  const std::vector<uint8_t> shorter = rewriteSaveImage(longer, kFullSave, sampleRecord({"abc", "de"}));
  ASSERT_EQ(shorter.size(), longer.size());
  std::vector<uint8_t> expected = first;
  for (uint32_t entry : {2144u, 2148u, pageEntry(0), pageEntry(3)}) {
    const uint32_t at = u32At(first, entry);
    std::copy_n(longer.begin() + at + 8, 8, expected.begin() + at + 8);
    if (entry == 2144) std::copy_n(longer.begin() + at + 4, 4, expected.begin() + at + 4);  // no second field
  }
  EXPECT_EQ(std::vector<uint8_t>(shorter.begin(), shorter.begin() + static_cast<std::ptrdiff_t>(first.size())), expected);
  EXPECT_EQ(std::vector<uint8_t>(shorter.begin() + static_cast<std::ptrdiff_t>(first.size()), shorter.end()),
            std::vector<uint8_t>(longer.begin() + static_cast<std::ptrdiff_t>(first.size()), longer.end()));
}

TEST(SaveFormat, ASaveWithoutAPartCarriesItsOldBlockOver) {
  const std::vector<uint8_t> first = rewriteSaveImage(newSaveFileImage(), kFullSave, sampleRecord({"abc", "de"}));
  SaveRecord next = sampleRecord({"other", "strings", "here"});
  next.callStack = {0xEE, 9, 9, 9, 9, 9, 9, 9, 9};
  // State area and pages only: the old call stack and strings stay, their
  // 16-byte headers with them, now at 4096 and behind it.
  const std::vector<uint8_t> image = rewriteSaveImage(first, kSaveStateArea | kSaveVariablePages, next);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4096, image.begin() + 4096 + 16 + 5 + 16 + 7),
            std::vector<uint8_t>(first.begin() + 4096, first.begin() + 4096 + 16 + 5 + 16 + 7));
  SaveRecord loaded = sampleRecord({"", "", ""});
  loaded.callStack.clear();
  ASSERT_EQ(loadSaveImage(image, kFullSave, loaded), SaveFault::None);
  EXPECT_EQ(loaded.strings, (std::vector<std::string>{"abc", "de", ""}));
  EXPECT_EQ(loaded.callStack, (std::vector<uint8_t>{0xEE, 1, 2, 3, 4}));
}

TEST(SaveFormat, AFullLoadRestoresEveryPart) {
  const SaveRecord saved = sampleRecord({"abc", "de"});
  const std::vector<uint8_t> image = rewriteSaveImage(newSaveFileImage(), kFullSave, saved);

  SaveRecord r;
  r.selectionSlots.assign(256, SaveSlotRect{1, 1, 1, 1});
  r.messageSlots.assign(256, SaveSlotRect{2, 2, 2, 2});
  r.strings = {"x", "y", "z"};
  r.pages.resize(257);
  r.pages[0].inUse = true;
  r.pages[0].values.assign(65537, 9);
  r.pages[3].inUse = true;           // shorter than the saved page: it grows
  r.pages[3].values = {5};
  r.pages[4].inUse = true;           // nothing saved: unchanged
  r.pages[4].values = {6, 6};
  ASSERT_EQ(loadSaveImage(image, kFullSave, r), SaveFault::None);

  EXPECT_EQ(r.settings, (std::array<uint8_t, 8>{44, 1, 2, 3, 16, 5, 6, 7}));
  EXPECT_EQ(r.page, 7u);
  EXPECT_EQ(r.position, 0x1234u);
  EXPECT_EQ(r.selectionSlots[0].right, 109);
  EXPECT_EQ(r.selectionSlots[0].bottom, 59);
  EXPECT_EQ(r.messageSlots[127].left, -4);
  EXPECT_EQ(r.messageSlots[127].right, 635);
  // Slots 128 to 255 are not in the file.
  EXPECT_EQ(r.selectionSlots[128].right, 1);
  EXPECT_EQ(r.messageSlots[255].left, 2);
  EXPECT_EQ(r.strings, (std::vector<std::string>{"abc", "de", "z"}));
  EXPECT_EQ(r.callStack, saved.callStack);
  EXPECT_EQ(r.pages[0].values, saved.pages[0].values);
  // 8 bytes: a page of 4 values grows to (8 - 1) / 2 + 2 = 5.
  EXPECT_EQ(r.pages[3].values, (std::vector<uint16_t>{0x1111, 0x2222, 0x3333, 0x4444, 0}));
  EXPECT_EQ(r.pages[4].values, (std::vector<uint16_t>{6, 6}));
}

TEST(SaveFormat, APartialSaveWritesOrUpdatesOnlyItsPage) {
  SaveRecord r = sampleRecord({"abc"});
  r.runPage = 3;
  r.runIndex = 1;
  r.runCount = 2;
  // A fresh file has no block of page 3: the whole page is written.
  const std::vector<uint8_t> fresh = rewriteSaveImage(newSaveFileImage(), kPartialSave, r);
  EXPECT_EQ(u32At(fresh, 2144), 0u);
  EXPECT_EQ(u32At(fresh, 2148), 0u);
  EXPECT_EQ(u32At(fresh, pageEntry(0)), 0u);
  EXPECT_EQ(u32At(fresh, pageEntry(3)), 4096u);
  EXPECT_EQ(u32At(fresh, 4096), 8u);
  EXPECT_EQ(u16At(fresh, 4096 + 16), 0x1111);
  EXPECT_TRUE(isEndMark(fresh, 4096 + 16 + 8));
  // No full save in it: page and position stay 0.
  EXPECT_EQ(u32At(fresh, 80), 0u);

  // Over a full save: only values 1 and 2 of page 3 change; every other
  // block is carried over unchanged.
  const std::vector<uint8_t> full = rewriteSaveImage(newSaveFileImage(), kFullSave, sampleRecord({"abc"}));
  r.pages[3].values = {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD};
  r.pages[0].values.assign(65537, 0);
  const std::vector<uint8_t> partial = rewriteSaveImage(full, kPartialSave, r);
  ASSERT_EQ(partial.size(), full.size());
  const uint32_t page3 = u32At(full, pageEntry(3));
  std::vector<uint8_t> expected = full;
  expected[page3 + 16 + 2] = 0xBB;
  expected[page3 + 16 + 3] = 0xBB;
  expected[page3 + 16 + 4] = 0xCC;
  expected[page3 + 16 + 5] = 0xCC;
  EXPECT_EQ(partial, expected);

  // A partial load of values 1 to 2 leaves the rest of the page alone.
  SaveRecord into;
  into.pages.resize(257);
  into.pages[3].values = {1, 2, 3, 4};
  into.runPage = 3;
  into.runIndex = 2;
  into.runCount = 5;  // cut at the end of the page and the block
  ASSERT_EQ(loadSaveImage(partial, kPartialSave, into), SaveFault::None);
  EXPECT_EQ(into.pages[3].values, (std::vector<uint16_t>{1, 2, 0xCCCC, 0x4444}));
}

TEST(SaveFormat, DamagedFilesAreRefusedAndLeaveTheRecordAlone) {
  const std::vector<uint8_t> good = rewriteSaveImage(newSaveFileImage(), kFullSave, sampleRecord({"abc", "de"}));
  const uint32_t strings = u32At(good, 2148);
  const uint32_t page3 = u32At(good, pageEntry(3));
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    SaveFault fault;
  };
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, SaveFault::Short},
      {"cut inside the head", [](auto& b) { b.resize(4095); }, SaveFault::Short},
      {"cut inside the last block", [&](auto& b) { b.resize(page3 + 16 + 3); }, SaveFault::BlockOutside},
      {"cut inside a block header", [&](auto& b) { b.resize(page3 + 5); }, SaveFault::BlockOutside},
      {"an entry past the end", [](auto& b) { putU32(b, pageEntry(200), 0xFFFFFFF0u); }, SaveFault::BlockOutside},
      {"a string block past the end", [&](auto& b) { putU32(b, strings, 0xFFFFFFFFu); }, SaveFault::BlockOutside},
      {"a call stack longer than its buffer",
       [](auto& b) {
         b.resize(8192 + 16 + 16385, 0);
         putU32(b, 2144, 8192);
         putU32(b, 8192, 16385);
       },
       SaveFault::CallStackTooLong},
      {"a page block longer than a page",
       [](auto& b) {
         const size_t at = b.size();
         b.resize(at + 16 + 2 * 65537 + 2, 0);
         putU32(b, pageEntry(9), static_cast<uint32_t>(at));
         putU32(b, at, 2 * 65537 + 2);
       },
       SaveFault::PageTooLong},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    SaveRecord r = sampleRecord({"keep"});
    const SaveRecord before = r;
    EXPECT_EQ(loadSaveImage(bytes, kFullSave, r), c.fault) << c.what;
    EXPECT_EQ(r.strings, before.strings) << c.what;
    EXPECT_EQ(r.page, before.page) << c.what;
    EXPECT_EQ(r.pages[0].values, before.pages[0].values) << c.what;
  }
}

TEST(SaveFormat, AStringBlockWithoutItsTerminatorsIsCutAtItsEnd) {
  std::vector<uint8_t> image = rewriteSaveImage(newSaveFileImage(), kSaveStrings, sampleRecord({"abc", "de"}));
  const uint32_t strings = u32At(image, 2148);
  putU32(image, strings, 5);       // "abc\0d"
  putU32(image, strings + 4, 40);  // claims 40 strings
  SaveRecord r;
  r.strings = {"1", "2", "3"};
  ASSERT_EQ(loadSaveImage(image, kSaveStrings, r), SaveFault::None);
  EXPECT_EQ(r.strings, (std::vector<std::string>{"abc", "d", "3"}));
}

TEST(SaveFormat, ASaveWithoutThePagesCarriesThemOver) {
  const SaveRecord saved = sampleRecord({"a much longer string than the next"});
  const std::vector<uint8_t> first = rewriteSaveImage(newSaveFileImage(), kFullSave, saved);
  const std::vector<uint8_t> image = rewriteSaveImage(first, kSaveStrings, sampleRecord({"short"}));
  SaveRecord r = sampleRecord({""});
  r.pages[0].values.assign(65537, 0);
  ASSERT_EQ(loadSaveImage(image, kFullSave, r), SaveFault::None);
  EXPECT_EQ(r.strings[0], "short");
  EXPECT_EQ(r.pages[0].values, saved.pages[0].values);
}

TEST(SaveFormat, AnEntryNamingNoBlockIsClearedByTheNextSave) {
  std::vector<uint8_t> damaged = rewriteSaveImage(newSaveFileImage(), kFullSave, sampleRecord({"abc"}));
  putU32(damaged, pageEntry(50), 0x7FFFFFFF);
  putU32(damaged, 2144, 0x7FFFFFFF);
  SaveRecord next = sampleRecord({"abc"});
  const std::vector<uint8_t> image = rewriteSaveImage(damaged, kSaveStateArea | kSaveVariablePages | kSaveStrings, next);
  EXPECT_EQ(u32At(image, pageEntry(50)), 0u);
  EXPECT_EQ(u32At(image, 2144), 0u);
  SaveFile file;
  EXPECT_EQ(readSaveFile(image, file), SaveFault::None);

  // A file cut inside its head has no table: its bytes there are cleared.
  const std::vector<uint8_t> cut(3000, 0xAB);
  const std::vector<uint8_t> rewritten = rewriteSaveImage(cut, kPartialSave, next);
  EXPECT_EQ(readSaveFile(rewritten, file), SaveFault::None);
  EXPECT_EQ(rewritten[2143], 0xAB);
  EXPECT_EQ(u32At(rewritten, pageEntry(1)), 0u);
}

}  // namespace
}  // namespace vantor::archive
