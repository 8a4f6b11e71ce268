/*
 * Keeps the scenario's open files in a table of owning pointers indexed by handle, where null
 * means closed. open() releases the handle, checks the mode and name, and leaves the choice of
 * path to openInSaveDirectory(), whose null result becomes a failed open. Files are opened at the
 * save path, after a copy from the shipped path where the mode keeps old contents.
 */
#include "saves/external_files.h"

#include <string>

namespace vantor::saves {

bool ExternalFiles::open(uint16_t handle, std::string_view sjisName, uint16_t mode) {
  if (handle >= kHandles) return false;
  // Closing comes before the other checks, so a bad mode or an empty name still leaves the handle
  // closed.
  close(handle);
  if (mode < 1 || mode > 4 || sjisName.empty()) return false;
  open_[handle] = openInSaveDirectory(sjisName, static_cast<OpenFileMode>(mode));
  return open_[handle] != nullptr;
}

std::unique_ptr<platform::File> ExternalFiles::openInSaveDirectory(std::string_view sjisName, OpenFileMode mode) {
  using platform::OpenMode;
  const std::string target = saves_.writePath(sjisName);
  const std::string shipped = saves_.readPath(sjisName);
  // False when both paths are the same or the save directory already has its own copy, which then
  // wins.
  const bool onlyShipped = shipped != target && !files_.exists(target) && files_.exists(shipped);
  switch (mode) {
    case OpenFileMode::CreateNew:
      if (onlyShipped) return nullptr;  // the game sees the file its folder holds
      return files_.open(target, OpenMode::ReadWriteNew);
    case OpenFileMode::CreateOrTruncate:
      return files_.open(target, OpenMode::ReadWriteTruncate);
    case OpenFileMode::Existing:
    case OpenFileMode::ExistingOrNew:
      if (onlyShipped) {
        // Written from here on in the save directory, as every file the game writes.
        auto bytes = files_.readAll(shipped);
        // Without a complete copy the open fails; otherwise ExistingOrNew would start an empty
        // file in place of the shipped contents.
        if (!bytes || !files_.writeAtomically(target, std::string_view(reinterpret_cast<const char*>(bytes->data()),
                                                                         bytes->size())))
          return nullptr;
      }
      return files_.open(target, mode == OpenFileMode::Existing ? OpenMode::ReadWrite : OpenMode::ReadWriteCreate);
  }
  return nullptr;
}

void ExternalFiles::close(uint16_t handle) {
  if (handle < kHandles) open_[handle].reset();
}

void ExternalFiles::closeAll() {
  for (auto& file : open_) file.reset();
}

platform::File* ExternalFiles::file(uint16_t handle) { return handle < kHandles ? open_[handle].get() : nullptr; }

}  // namespace vantor::saves
