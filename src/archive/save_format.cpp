/*
 * Reads a save file image into a SaveFile and makes the image of a new one. readSaveFile checks
 * the total size, copies the fixed head fields, then follows the offsets in the head to blocks
 * that saveBlockAt bounds-checks. The blocks are views into the caller's bytes, so those must
 * outlive the SaveFile. readSaveStrings later splits a block found this way into strings.
 */
#include "archive/save_format.h"

#include <algorithm>

#include "archive/little_endian.h"

namespace vantor::archive {
namespace {

SaveSlotEntry readSlotEntry(const uint8_t* bytes) {
  return {readU16(bytes), readU16(bytes + 2), readU16(bytes + 4), readU16(bytes + 6)};
}

// The block at `offset`, or a fault when it does not lie within the bytes.
SaveFault readBlock(std::span<const uint8_t> bytes, uint32_t offset, std::optional<SaveBlock>& block) {
  // An offset of 0 means there is no such block, which is no fault; only a non-zero offset that
  // yields nothing is one.
  block = saveBlockAt(bytes, offset);
  return offset != 0 && !block ? SaveFault::BlockOutside : SaveFault::None;
}

// Keeps the largest block end seen, since blocks may lie in any order in the file. The end mark is
// looked for there.
void noteBlockEnd(SaveFile& file, const std::optional<SaveBlock>& block) {
  if (block) file.endMarkOffset = std::max<uint64_t>(file.endMarkOffset, uint64_t{block->offset} + block->bytes.size());
}

}  // namespace

std::optional<SaveBlock> saveBlockAt(std::span<const uint8_t> bytes, uint32_t offset) {
  const uint64_t size = bytes.size();
  // Sums are made in 64 bits; in 32 bits an offset near the top of the range would wrap and pass
  // the test.
  if (offset == 0 || uint64_t{offset} + kSaveBlockHeaderSize > size) return std::nullopt;
  // The stored length counts the data only, without the block header.
  const uint32_t length = readU32(bytes.data() + offset);
  if (uint64_t{offset} + kSaveBlockHeaderSize + length > size) return std::nullopt;
  SaveBlock block;
  block.offset = offset;
  block.length = length;
  block.second = readU32(bytes.data() + offset + 4);
  // `bytes` includes the block header, `data` starts after it.
  block.bytes = bytes.subspan(offset, kSaveBlockHeaderSize + length);
  block.data = block.bytes.subspan(kSaveBlockHeaderSize);
  return block;
}

const char* saveFaultName(SaveFault fault) {
  switch (fault) {
    case SaveFault::None: return "none";
    case SaveFault::Unreadable: return "the file cannot be read";
    case SaveFault::TooLarge: return "larger than any save file";
    case SaveFault::Short: return "shorter than 4096 bytes";
    case SaveFault::BlockOutside: return "a block runs past the end of the file";
    case SaveFault::CallStackTooLong: return "the call-stack block is longer than the call stack";
    case SaveFault::PageTooLong: return "a variable page block is longer than any page";
  }
  // Reached only by a value outside the enum.
  return "?";
}

// Stops at the first fault; `file` then holds what was read up to that point.
SaveFault readSaveFile(std::span<const uint8_t> bytes, SaveFile& file) {
  file = SaveFile{};
  if (bytes.size() > kSaveFileLimit) return SaveFault::TooLarge;
  // All reads at fixed head offsets below rely on this check.
  if (bytes.size() < kSaveHeadSize) return SaveFault::Short;
  const uint8_t* head = bytes.data();
  const auto* text = reinterpret_cast<const char*>(head);
  // The text ends at its first zero byte, or at the version field if it has none.
  file.identification.assign(text, std::find(text, text + kSaveVersionOffset, '\0'));
  file.version = readU32(head + kSaveVersionOffset);

  SaveStateArea& state = file.state;
  std::copy_n(head + kSaveSettingsOffset, state.settings.size(), state.settings.begin());
  state.page = readU32(head + kSavePageOffset);
  state.position = readU32(head + kSavePositionOffset);
  for (int i = 0; i < kSavedWindowSlots; ++i) {
    const uint32_t at = static_cast<uint32_t>(i) * kSaveSlotEntrySize;
    state.selectionSlots[static_cast<size_t>(i)] = readSlotEntry(head + kSaveSelectionSlotsOffset + at);
    state.messageSlots[static_cast<size_t>(i)] = readSlotEntry(head + kSaveMessageSlotsOffset + at);
  }

  SaveContents& contents = file.contents;
  contents.callStack = readU32(head + kSaveCallStackEntry);
  contents.strings = readU32(head + kSaveStringsEntry);
  for (int p = 0; p < kSavedPages; ++p) contents.pages[static_cast<size_t>(p)] = readU32(head + kSavePageEntries + 4 * p);

  if (SaveFault f = readBlock(bytes, contents.callStack, file.callStack); f != SaveFault::None) return f;
  // The block lies within the file here, but its length must also fit the limit for a call stack.
  if (file.callStack && file.callStack->length > kSavedCallStackLimit) return SaveFault::CallStackTooLong;
  if (SaveFault f = readBlock(bytes, contents.strings, file.strings); f != SaveFault::None) return f;
  noteBlockEnd(file, file.callStack);
  noteBlockEnd(file, file.strings);
  for (size_t p = 0; p < file.pages.size(); ++p) {
    if (contents.pages[p] == 0) continue;  // a page without a block: most of them
    if (SaveFault f = readBlock(bytes, contents.pages[p], file.pages[p]); f != SaveFault::None) return f;
    if (file.pages[p] && file.pages[p]->length > 2 * kSavedPageLimit) return SaveFault::PageTooLong;
    noteBlockEnd(file, file.pages[p]);
  }
  // The size test comes first so that the scan never passes the end of the bytes. A missing mark
  // is only recorded, not returned as a fault.
  file.endMarkPresent = file.endMarkOffset + kSaveEndMarkSize <= bytes.size() &&
                        std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(file.endMarkOffset),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(file.endMarkOffset + kSaveEndMarkSize),
                                    [](uint8_t b) { return b == kSaveEndMarkByte; });
  return SaveFault::None;
}

// The zero fill leaves the block offsets at 0, so readSaveFile finds no blocks in a new image.
std::vector<uint8_t> newSaveFileImage() {
  std::vector<uint8_t> image(kNewSaveFileSize, 0);
  std::copy(kSaveIdentification.begin(), kSaveIdentification.end(), image.begin());
  // Lowest byte first, the order readU32 expects.
  for (int i = 0; i < 4; ++i) image[kSaveVersionOffset + static_cast<uint32_t>(i)] = static_cast<uint8_t>(kSaveVersion >> (8 * i));
  return image;
}

// Gives up to `count` strings, fewer when the data ends first. Two zero bytes in a row give an
// empty string: 'A' 0 0 'B' yields "A", "", "B".
std::vector<std::string> readSaveStrings(const SaveBlock& block, uint32_t count) {
  std::vector<std::string> strings;
  auto at = block.data.begin();
  while (strings.size() < count && at != block.data.end()) {
    const auto end = std::find(at, block.data.end(), uint8_t{0});
    strings.emplace_back(at, end);
    // A last string without a zero byte is kept; stepping past the end is avoided here.
    at = end == block.data.end() ? end : end + 1;
  }
  return strings;
}

}  // namespace vantor::archive
