/*
 * Reads and overwrites whole files by the game's names, taking the read and write paths from the
 * save store. An overwrite merges the new bytes into the old contents in memory, then replaces the
 * file in one step.
 */
#include "saves/game_files.h"

#include <algorithm>
#include <string>

namespace vantor::saves {

std::optional<std::vector<uint8_t>> readGameFile(archive::SaveStore& saves, platform::Files& files,
                                                 std::string_view sjisName) {
  if (sjisName.empty()) return std::nullopt;
  return files.readAll(saves.readPath(sjisName));
}

bool overwriteGameFile(archive::SaveStore& saves, platform::Files& files, std::string_view sjisName,
                       std::span<const uint8_t> bytes) {
  if (sjisName.empty()) return false;
  std::vector<uint8_t> image;
  const std::string source = saves.readPath(sjisName);
  if (files.exists(source)) {
    auto old = files.readAll(source);
    if (!old) return false;
    image = std::move(*old);
  }
  // Only ever grows: 4 bytes over a 10-byte file leave old bytes 4 to 9 in place.
  if (image.size() < bytes.size()) image.resize(bytes.size());
  std::copy(bytes.begin(), bytes.end(), image.begin());
  return files.writeAtomically(saves.writePath(sjisName),
                               std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

}  // namespace vantor::saves
