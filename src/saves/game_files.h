// Files the game names (Shift-JIS, '\' between folders): a read looks in
// the save directory first, then in the game's folder; every write goes to
// the save directory (the game's folder without one), through a temporary
// file renamed over the old one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "archive/save_store.h"
#include "platform/files.h"

namespace vantor::saves {

// The whole file; nullopt when there is none or it cannot be read.
std::optional<std::vector<uint8_t>> readGameFile(archive::SaveStore& saves, platform::Files& files,
                                                 std::string_view sjisName);

// Writes `bytes` from the file's start without shortening it: the old
// file's bytes behind them stay. False, with the old file as it was, when
// the old file cannot be read or any write, the flush or the rename fails.
bool overwriteGameFile(archive::SaveStore& saves, platform::Files& files, std::string_view sjisName,
                       std::span<const uint8_t> bytes);

}  // namespace vantor::saves
