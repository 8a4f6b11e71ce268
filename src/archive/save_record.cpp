#include "archive/save_record.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "archive/little_endian.h"

namespace vantor::archive {
namespace {

// The new image, written as the in-place rewrite writes the file: bytes
// put past the end extend it, with zeros in any gap.
class ImageWriter {
 public:
  explicit ImageWriter(std::span<const uint8_t> old) : image_(old.begin(), old.end()) {}

  // The `size` bytes from `at`, written in place (the pointer holds until
  // the next call).
  uint8_t* room(uint64_t at, size_t size) {
    if (at + size > image_.size()) image_.resize(at + size, 0);
    return image_.data() + at;
  }
  void put(uint64_t at, std::span<const uint8_t> bytes) { std::copy(bytes.begin(), bytes.end(), room(at, bytes.size())); }
  void putU32(uint64_t at, uint32_t value) {
    uint8_t* bytes = room(at, 4);
    writeU16(bytes, static_cast<uint16_t>(value));
    writeU16(bytes + 2, static_cast<uint16_t>(value >> 16));
  }
  std::vector<uint8_t> take() { return std::move(image_); }

 private:
  std::vector<uint8_t> image_;
};

class SaveRewrite {
 public:
  SaveRewrite(std::span<const uint8_t> old, const SaveRecord& record)
      : old_(old), hasHead_(old.size() >= kSaveHeadSize), record_(record), out_(old) {
    // A file shorter than its head has no table of contents: what bytes it
    // has there name no blocks.
    if (!hasHead_) {
      constexpr size_t kTableSize = kSavePageEntries + 4 * kSavedPages - kSaveCallStackEntry;
      std::fill_n(out_.room(kSaveCallStackEntry, kTableSize), kTableSize, uint8_t{0});
    }
  }

  void stateArea() {
    out_.put(kSaveSettingsOffset, record_.settings);
    out_.putU32(kSavePageOffset, record_.page);
    out_.putU32(kSavePositionOffset, record_.position);
    slots(kSaveSelectionSlotsOffset, record_.selectionSlots);
    slots(kSaveMessageSlotsOffset, record_.messageSlots);
  }

  void newCallStack() {
    const uint64_t at = position_;
    out_.putU32(at, static_cast<uint32_t>(record_.callStack.size()));
    out_.put(at + kSaveBlockHeaderSize, record_.callStack);
    enter(kSaveCallStackEntry, kSaveBlockHeaderSize + record_.callStack.size());
  }

  void newStrings() {
    size_t length = 0;
    for (const std::string& s : record_.strings) length += s.size() + 1;
    const uint64_t at = position_;
    out_.putU32(at, static_cast<uint32_t>(length));
    out_.putU32(at + 4, static_cast<uint32_t>(record_.strings.size()));
    uint8_t* data = out_.room(at + kSaveBlockHeaderSize, length);
    for (const std::string& s : record_.strings) {
      data = std::copy(s.begin(), s.end(), data);
      *data++ = 0;
    }
    enter(kSaveStringsEntry, kSaveBlockHeaderSize + length);
  }

  void newPage(int p) {
    const std::vector<uint16_t>& values = record_.pages[static_cast<size_t>(p)].values;
    const uint64_t at = position_;
    out_.putU32(at, static_cast<uint32_t>(2 * values.size()));
    out_.putU32(at + 4, static_cast<uint32_t>(p));
    uint8_t* value = out_.room(at + kSaveBlockHeaderSize, 2 * values.size());
    for (uint16_t v : values) {
      writeU16(value, v);
      value += 2;
    }
    enter(pageEntry(p), kSaveBlockHeaderSize + 2 * values.size());
  }

  // The old page block of page q with the run's current values in it.
  void pageWithRun(int q, const SaveBlock& old) {
    uint8_t* block = out_.room(position_, old.bytes.size());
    std::copy(old.bytes.begin(), old.bytes.end(), block);
    const std::vector<uint16_t>& values = record_.pages[static_cast<size_t>(q)].values;
    for (uint32_t k = 0; k < record_.runCount; ++k) {
      const uint64_t index = uint64_t{record_.runIndex} + k;
      if (2 * index + 2 > old.length || index >= values.size()) break;
      writeU16(block + kSaveBlockHeaderSize + 2 * index, values[index]);
    }
    enter(pageEntry(q), old.bytes.size());
  }

  // The old block named at `entry` written unchanged at the current
  // position; an entry naming a block outside the old file, or one longer
  // than a load takes, is cleared.
  void carryOver(uint32_t entry, uint32_t limit = UINT32_MAX) {
    const uint32_t offset = oldEntry(entry);
    if (offset == 0) return;
    const std::optional<SaveBlock> block = saveBlockAt(old_, offset);
    if (!block || block->length > limit) {
      out_.putU32(entry, 0);
      return;
    }
    out_.put(position_, block->bytes);
    enter(entry, block->bytes.size());
  }

  std::optional<SaveBlock> oldBlock(uint32_t entry) const { return saveBlockAt(old_, oldEntry(entry)); }

  std::vector<uint8_t> finish() {
    std::fill_n(out_.room(position_, kSaveEndMarkSize), kSaveEndMarkSize, kSaveEndMarkByte);
    return out_.take();
  }

  static uint32_t pageEntry(int p) { return kSavePageEntries + 4 * static_cast<uint32_t>(p); }

 private:
  uint32_t oldEntry(uint32_t entry) const { return hasHead_ ? readU32(old_.data() + entry) : 0; }

  void slots(uint32_t offset, const std::vector<SaveSlotRect>& rects) {
    const size_t count = std::min<size_t>(rects.size(), kSavedWindowSlots);
    // The entries lie side by side: written in one piece.
    uint8_t* entry = out_.room(offset, count * kSaveSlotEntrySize);
    for (const SaveSlotRect& r : std::span(rects).first(count)) {
      writeU16(entry, static_cast<uint16_t>(r.left));
      writeU16(entry + 2, static_cast<uint16_t>(r.top));
      writeU16(entry + 4, static_cast<uint16_t>(r.right - r.left + 1));
      writeU16(entry + 6, static_cast<uint16_t>(r.bottom - r.top + 1));
      entry += kSaveSlotEntrySize;
    }
  }

  // The block just written at the current position: its table entry, and
  // the position moves behind it.
  void enter(uint32_t entry, uint64_t size) {
    out_.putU32(entry, static_cast<uint32_t>(position_));
    position_ += size;
  }

  std::span<const uint8_t> old_;
  bool hasHead_;
  const SaveRecord& record_;
  ImageWriter out_;
  // Blocks always begin at 4096, also when the old file is shorter than
  // its head (they would otherwise land on the head).
  uint64_t position_ = kSaveHeadSize;
};

}  // namespace

std::vector<uint8_t> rewriteSaveImage(std::span<const uint8_t> old, uint32_t parts, const SaveRecord& record) {
  SaveRewrite save(old, record);
  if (parts & kSaveStateArea) save.stateArea();
  if (parts & kSaveCallStack) save.newCallStack();
  else save.carryOver(kSaveCallStackEntry, kSavedCallStackLimit);
  if (parts & kSaveStrings) save.newStrings();
  else save.carryOver(kSaveStringsEntry);
  // Without the variable pages the old page blocks are carried over, as
  // the other parts are: left where they were they would lie under the
  // end mark of a save whose blocks moved.
  const bool variables = (parts & kSaveVariablePages) != 0;
  const int pages = variables ? std::min<int>(static_cast<int>(record.pages.size()), kSavedPages) : kSavedPages;
  for (int p = 0; p < pages; ++p) {
    const uint32_t entry = SaveRewrite::pageEntry(p);
    if (!variables) {
      save.carryOver(entry, 2 * kSavedPageLimit);
    } else if (parts & kSaveVariableRun) {
        if (p != record.runPage) save.carryOver(entry, 2 * kSavedPageLimit);
      else if (auto block = save.oldBlock(entry); block && block->length <= 2 * kSavedPageLimit) save.pageWithRun(p, *block);
      else save.newPage(p);
    } else if (record.pages[static_cast<size_t>(p)].inUse) {
      save.newPage(p);
    } else {
      save.carryOver(entry, 2 * kSavedPageLimit);
    }
  }
  return save.finish();
}

SaveFault loadSaveImage(std::span<const uint8_t> bytes, uint32_t parts, SaveRecord& record) {
  SaveFile file;
  if (SaveFault fault = readSaveFile(bytes, file); fault != SaveFault::None) return fault;

  if (parts & kSaveStateArea) {
    record.settings = file.state.settings;
    record.page = file.state.page;
    record.position = file.state.position;
    auto restore = [](const std::array<SaveSlotEntry, kSavedWindowSlots>& saved, std::vector<SaveSlotRect>& rects) {
      const size_t count = std::min<size_t>(rects.size(), kSavedWindowSlots);
      for (size_t i = 0; i < count; ++i) {
        const SaveSlotEntry& e = saved[i];
        const int32_t left = static_cast<int16_t>(e.left);
        const int32_t top = static_cast<int16_t>(e.top);
        rects[i] = {left, top, left + static_cast<int16_t>(e.width) - 1, top + static_cast<int16_t>(e.height) - 1};
      }
    };
    restore(file.state.selectionSlots, record.selectionSlots);
    restore(file.state.messageSlots, record.messageSlots);
  }
  if ((parts & kSaveCallStack) && file.callStack) record.callStack.assign(file.callStack->data.begin(), file.callStack->data.end());
  if ((parts & kSaveStrings) && file.strings) {
    const auto count = static_cast<uint32_t>(std::min<size_t>(file.strings->second, record.strings.size()));
    std::vector<std::string> strings = readSaveStrings(*file.strings, count);
    std::move(strings.begin(), strings.end(), record.strings.begin());
  }
  if (!(parts & kSaveVariablePages)) return SaveFault::None;

  auto copyValue = [](const SaveBlock& block, size_t index) {
    return static_cast<uint16_t>(block.data[2 * index] | block.data[2 * index + 1] << 8);
  };
  if (parts & kSaveVariableRun) {
    const size_t q = record.runPage;
    if (q >= record.pages.size() || q >= file.pages.size() || !file.pages[q]) return SaveFault::None;
    const SaveBlock& block = *file.pages[q];
    std::vector<uint16_t>& values = record.pages[q].values;
    for (uint32_t k = 0; k < record.runCount; ++k) {
      const size_t index = size_t{record.runIndex} + k;
      if (2 * index + 2 > block.length || index >= values.size()) break;
      values[index] = copyValue(block, index);
    }
    return SaveFault::None;
  }
  const size_t pages = std::min<size_t>(record.pages.size(), kSavedPages);
  for (size_t p = 0; p < pages; ++p) {
    SavePage& page = record.pages[p];
    if (!page.inUse || !file.pages[p] || file.pages[p]->length == 0) continue;
    const SaveBlock& block = *file.pages[p];
    // A page shorter than the block grows (one value more than it needs, as
    // the stored form has always been read).
    if (page.values.size() < (block.length - 1) / 2 + 1) page.values.resize((block.length - 1) / 2 + 2, 0);
    for (size_t i = 0; 2 * i + 1 < block.length; ++i) page.values[i] = copyValue(block, i);
    if (block.length % 2 != 0) {
      uint16_t& last = page.values[block.length / 2];
      last = static_cast<uint16_t>((last & 0xFF00) | block.data[block.length - 1]);
    }
  }
  return SaveFault::None;
}

}  // namespace vantor::archive
