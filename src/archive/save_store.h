// The save slots: their file names, and saving into and loading from them.
// Slot 0 has no name and cannot be opened. A save never rewrites a slot
// file in place: the new bytes (exactly those an in-place rewrite would
// leave, the old tail included) go to a temporary file beside it, made
// durable and renamed over it, so a crash or a full disk leaves the old
// file or the new one.
//
// With a save directory, every file the game writes goes there; a read
// looks there first, then under the game's own (current) directory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/resource_kind.h"
#include "archive/save_format.h"
#include "archive/save_record.h"
#include "platform/files.h"

namespace vantor::archive {

inline constexpr int kSaveSlots = 27;

class SaveStore {
 public:
  explicit SaveStore(platform::Files& files) : files_(files) {}
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  // Names 0 to 26 of the Save kind's table.
  void setSlotNames(const VolumeNameTable& names) { names_ = names; }
  const std::string& slotName(int slot) const;
  // Where written files go (a native path); empty = the current directory.
  void setSaveDirectory(std::string directory) { saveDirectory_ = std::move(directory); }
  const std::string& saveDirectory() const { return saveDirectory_; }

  // Opens the slot for a save, creating its file (identification, version,
  // zeros: 4160 bytes) when there is none; true when open.
  bool createSlotFile(int slot);
  // True when the slot's existing file is open for a load.
  bool openSlotForReading(int slot);
  void closeSlotFile(int slot);
  void closeAll();
  // Writes the selected parts into the open slot; false when any write,
  // the flush or the rename fails (the old file then stays as it was).
  bool saveSlot(int slot, uint32_t parts, const SaveRecord& record);
  // Restores the selected parts from the open slot; None on success,
  // otherwise the record is unchanged.
  SaveFault loadSlot(int slot, uint32_t parts, SaveRecord& record);
  // The last write of the slot's file, in local time.
  std::optional<platform::FileTime> slotFileTime(int slot);
  // Copies the source slot's file over the destination's (atomically).
  bool copySlot(int destination, int source);

  // A game file name (Shift-JIS) for reading: in the save directory when it
  // is there, else in the game directory; and for writing.
  std::string readPath(std::string_view sjisName);
  std::string writePath(std::string_view sjisName);

 private:
  struct OpenSlot {
    std::unique_ptr<platform::File> file;  // the file as it was when opened (null: a new one)
    std::string writePath;
  };
  bool validSlot(int slot) const { return slot > 0 && slot < kSaveSlots && !names_[static_cast<size_t>(slot)].empty(); }
  std::optional<std::vector<uint8_t>> readOpen(int slot);

  platform::Files& files_;
  VolumeNameTable names_{};
  std::string saveDirectory_;
  std::array<OpenSlot, kSaveSlots> open_{};
};

}  // namespace vantor::archive
