/*
 * A slot is worked on through its entry in open_: createSlotFile or openSlotForReading puts a
 * handle there, readOpen reads the whole file through it, and saveSlot or loadSlot passes those
 * bytes to rewriteSaveImage or loadSaveImage. The entry also keeps the path a save writes to,
 * which createSlotFile alone fills in, so a slot opened just for loading cannot be saved into.
 * slotFileTime and copySlot start from the slot's name and need no open slot.
 */
#include "archive/save_store.h"

#include <string_view>

namespace vantor::archive {
namespace {

// The whole file from its start; nullopt when it cannot be read or is
// larger than any save.
std::optional<std::vector<uint8_t>> readWhole(platform::File& file) {
  const int64_t size = file.size();
  if (size < 0 || static_cast<uint64_t>(size) > kSaveFileLimit) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A short read counts as a failure, so a partly read image never reaches a rewrite or a copy.
  if (file.readAt(0, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
  return bytes;
}

std::string_view asText(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

const std::string& SaveStore::slotName(int slot) const {
  static const std::string kNone;
  return slot >= 0 && slot < kSaveSlots ? names_[static_cast<size_t>(slot)] : kNone;
}

std::string SaveStore::writePath(std::string_view sjisName) {
  return saveDirectory_.empty() ? files_.resolveGameName(sjisName) : files_.resolveGameNameIn(saveDirectory_, sjisName);
}

// When neither place has the file, the path under the game directory comes back all the same, so
// callers still have to test or open it.
std::string SaveStore::readPath(std::string_view sjisName) {
  if (!saveDirectory_.empty()) {
    std::string written = files_.resolveGameNameIn(saveDirectory_, sjisName);
    if (files_.exists(written)) return written;
  }
  return files_.resolveGameName(sjisName);
}

bool SaveStore::createSlotFile(int slot) {
  if (!validSlot(slot)) return false;
  OpenSlot& open = open_[static_cast<size_t>(slot)];
  if (open.file) return true;
  const std::string& name = names_[static_cast<size_t>(slot)];
  const std::string target = writePath(name);
  if (files_.exists(target)) {
    // Opened for writing, as a save must be able to: a read-only slot file
    // is refused here.
    open.file = files_.open(target, platform::OpenMode::ReadWrite);
  } else {
    const std::string source = readPath(name);
    // Without a save directory both paths resolve alike, and a missing file goes straight to the
    // branch that creates one.
    if (source != target && files_.exists(source)) {
      // A slot the game directory holds: the save goes to the save
      // directory, rewritten from it.
      open.file = files_.open(source, platform::OpenMode::Read);
    } else {
      const std::vector<uint8_t> image = newSaveFileImage();
      if (files_.writeAtomically(target, asText(image))) open.file = files_.open(target, platform::OpenMode::Read);
    }
  }
  if (!open.file) return false;
  // Set only once a handle exists; saveSlot refuses a slot whose path is empty.
  open.writePath = target;
  return true;
}

bool SaveStore::openSlotForReading(int slot) {
  if (!validSlot(slot)) return false;
  OpenSlot& open = open_[static_cast<size_t>(slot)];
  if (open.file) return true;
  open.file = files_.open(readPath(names_[static_cast<size_t>(slot)]), platform::OpenMode::Read);
  return open.file != nullptr;
}

void SaveStore::closeSlotFile(int slot) {
  if (slot < 0 || slot >= kSaveSlots) return;
  // A fresh OpenSlot drops the handle and the write path together, so the next save has to go
  // through createSlotFile again.
  open_[static_cast<size_t>(slot)] = OpenSlot{};
}

void SaveStore::closeAll() {
  for (OpenSlot& open : open_) open = OpenSlot{};
}

std::optional<std::vector<uint8_t>> SaveStore::readOpen(int slot) {
  if (slot < 0 || slot >= kSaveSlots || !open_[static_cast<size_t>(slot)].file) return std::nullopt;
  return readWhole(*open_[static_cast<size_t>(slot)].file);
}

bool SaveStore::saveSlot(int slot, uint32_t parts, const SaveRecord& record) {
  auto old = readOpen(slot);
  OpenSlot& open = open_[static_cast<size_t>(slot)];
  if (!old || open.writePath.empty()) return false;
  const std::vector<uint8_t> image = rewriteSaveImage(*old, parts, record);
  if (!files_.writeAtomically(open.writePath, asText(image))) return false;
  // The handle follows the file now in place, for a further save or load.
  open.file = files_.open(open.writePath, platform::OpenMode::Read);
  return true;
}

SaveFault SaveStore::loadSlot(int slot, uint32_t parts, SaveRecord& record) {
  auto bytes = readOpen(slot);
  if (!bytes) return SaveFault::Unreadable;
  return loadSaveImage(*bytes, parts, record);
}

std::optional<platform::FileTime> SaveStore::slotFileTime(int slot) {
  if (!validSlot(slot)) return std::nullopt;
  const std::string path = readPath(names_[static_cast<size_t>(slot)]);
  // The handle is a temporary and closes at once: opening serves only to test that the file can be
  // read.
  if (!files_.open(path, platform::OpenMode::Read)) return std::nullopt;
  return files_.lastWriteTime(path);
}

bool SaveStore::copySlot(int destination, int source) {
  if (!validSlot(destination) || !validSlot(source)) return false;
  auto file = files_.open(readPath(names_[static_cast<size_t>(source)]), platform::OpenMode::Read);
  if (!file) return false;
  auto bytes = readWhole(*file);
  // The bytes are copied without a format check, and they go to the write path even when the
  // source came from the game directory.
  return bytes && files_.writeAtomically(writePath(names_[static_cast<size_t>(destination)]), asText(*bytes));
}

}  // namespace vantor::archive
