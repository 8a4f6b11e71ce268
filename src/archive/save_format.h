// The save file: a 4096-byte head (identification, version, the state area
// with the two text windows' settings and slots, the table of contents),
// then the blocks (call stack, strings, variable pages in page order), then
// an end mark of 256 bytes 0xFF. The file never shrinks: bytes behind the
// end mark are left over from longer saves. All integers little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::archive {

inline constexpr std::string_view kSaveIdentification = "Vantor3.5 SaveData(c)QUILL-MARK";  // then a zero byte
inline constexpr uint32_t kSaveVersion = 0x00350200;
inline constexpr uint32_t kSaveVersionOffset = 32;
inline constexpr uint32_t kSaveSettingsOffset = 64;   // 8 bytes: selection window, then message window
inline constexpr uint32_t kSavePageOffset = 80;
inline constexpr uint32_t kSavePositionOffset = 84;
inline constexpr uint32_t kSaveSelectionSlotsOffset = 96;
inline constexpr uint32_t kSaveMessageSlotsOffset = 1120;
inline constexpr uint32_t kSaveSlotEntrySize = 8;     // left, top, width, height: 16 bits each
inline constexpr int kSavedWindowSlots = 128;
inline constexpr uint32_t kSaveCallStackEntry = 2144;
inline constexpr uint32_t kSaveStringsEntry = 2148;
inline constexpr uint32_t kSavePageEntries = 2160;
inline constexpr int kSavedPages = 256;
inline constexpr uint32_t kSaveHeadSize = 4096;       // where the blocks begin
inline constexpr uint32_t kNewSaveFileSize = 4160;    // a new file: identification, version, zeros
inline constexpr uint32_t kSaveBlockHeaderSize = 16;  // length, second field, 8 bytes not written
inline constexpr uint32_t kSaveEndMarkSize = 256;
inline constexpr uint8_t kSaveEndMarkByte = 0xFF;
// The longest call stack and variable page a save can restore.
inline constexpr uint32_t kSavedCallStackLimit = 16384;
inline constexpr uint32_t kSavedPageLimit = 65537;
// Larger files are no saves (all pages full and long strings stay far below).
inline constexpr uint64_t kSaveFileLimit = 256u << 20;

// Save parts: which parts a save or a load covers.
inline constexpr uint32_t kSaveStateArea = 0x01;
inline constexpr uint32_t kSaveVariablePages = 0x02;
inline constexpr uint32_t kSaveStrings = 0x04;
inline constexpr uint32_t kSaveCallStack = 0x08;
inline constexpr uint32_t kSaveVariableRun = 0x100;  // with kSaveVariablePages: one run of one page
inline constexpr uint32_t kFullSave = 0xFF;
inline constexpr uint32_t kPartialSave = 0x102;

// One window slot as the state area stores it.
struct SaveSlotEntry {
  uint16_t left = 0;
  uint16_t top = 0;
  uint16_t width = 0;   // right - left + 1
  uint16_t height = 0;  // bottom - top + 1
};

struct SaveStateArea {
  // fontSize (low 8 bits), textColour, fillColour, frameColour of the
  // selection window, then of the message window.
  std::array<uint8_t, 8> settings{};
  uint32_t page = 0;
  uint32_t position = 0;
  std::array<SaveSlotEntry, kSavedWindowSlots> selectionSlots{};
  std::array<SaveSlotEntry, kSavedWindowSlots> messageSlots{};
};

// File offsets of the blocks; 0 = none.
struct SaveContents {
  uint32_t callStack = 0;
  uint32_t strings = 0;
  std::array<uint32_t, kSavedPages> pages{};
};

// A block as it lies in the file.
struct SaveBlock {
  uint32_t offset = 0;
  uint32_t length = 0;       // L, the data's length
  uint32_t second = 0;       // strings: their number; page blocks: the page
  std::span<const uint8_t> data;
  // The whole block, header included, as it is carried over.
  std::span<const uint8_t> bytes;
};

// Why a file cannot be read as a save.
enum class SaveFault : uint8_t {
  None,
  Unreadable,        // no such file, or it cannot be read
  TooLarge,          // larger than any save can be
  Short,             // fewer than 4096 bytes
  BlockOutside,      // the table of contents names a block that runs past the end
  CallStackTooLong,  // a call-stack block longer than the call stack
  PageTooLong,       // a page block longer than any variable page
};
const char* saveFaultName(SaveFault fault);

// A save file read into its parts; the spans point into the bytes read.
struct SaveFile {
  std::string identification;  // bytes 0 to 31 up to the first zero
  uint32_t version = 0;
  SaveStateArea state;
  SaveContents contents;
  std::optional<SaveBlock> callStack;
  std::optional<SaveBlock> strings;
  std::array<std::optional<SaveBlock>, kSavedPages> pages;
  // Where the end mark is expected (after the block that ends last, at
  // least 4096), and whether it is there.
  uint64_t endMarkOffset = kSaveHeadSize;
  bool endMarkPresent = false;
};

// Reads the head and checks every block the table of contents names: each
// must lie within the bytes, a call stack fit the call stack and a page
// block a variable page. Nothing outside `bytes` is read.
SaveFault readSaveFile(std::span<const uint8_t> bytes, SaveFile& file);

// The block at `offset` when it lies within `bytes`; nullopt for offset 0
// or a block that runs past the end.
std::optional<SaveBlock> saveBlockAt(std::span<const uint8_t> bytes, uint32_t offset);

// A new slot file: the identification, the version and zeros (4160 bytes).
std::vector<uint8_t> newSaveFileImage();

// The strings of a string block: up to `count` zero-terminated strings;
// one that runs to the end of the data is cut there.
std::vector<std::string> readSaveStrings(const SaveBlock& block, uint32_t count);

}  // namespace vantor::archive
