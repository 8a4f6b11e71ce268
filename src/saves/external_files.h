// The scenario's own open files ('LX'): 16 handles, each closed or a file
// open for reading and writing, from 'LXO' to 'LXC' or the end of the run.
// Names are the game's (Shift-JIS); a file the game opens goes to the save
// directory, so a file only the game's folder holds is copied there first.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "archive/save_store.h"
#include "platform/files.h"

namespace vantor::saves {

// 'LXO' modes.
enum class OpenFileMode : uint16_t { CreateNew = 1, CreateOrTruncate = 2, Existing = 3, ExistingOrNew = 4 };

class ExternalFiles {
 public:
  static constexpr int kHandles = 16;

  ExternalFiles(platform::Files& files, archive::SaveStore& saves) : files_(files), saves_(saves) {}

  // Closes what `handle` held, then opens the named file in `mode` (1 to
  // 4); false for a handle or mode outside the table, or a file that cannot
  // be opened so.
  bool open(uint16_t handle, std::string_view sjisName, uint16_t mode);
  void close(uint16_t handle);
  void closeAll();
  // The open file, or null.
  platform::File* file(uint16_t handle);

 private:
  std::unique_ptr<platform::File> openInSaveDirectory(std::string_view sjisName, OpenFileMode mode);

  platform::Files& files_;
  archive::SaveStore& saves_;
  std::array<std::unique_ptr<platform::File>, kHandles> open_{};
};

}  // namespace vantor::saves
