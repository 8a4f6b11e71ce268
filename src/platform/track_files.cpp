/*
 * Finds ripped music tracks on disk and gives each track number one path. findTrackFiles gathers
 * the folders to search, lists them in turn and asks trackNumberOf about the names in them. A
 * number already in the map is skipped, so folder order and then sorted name order decide between
 * duplicates.
 */
#include "platform/track_files.h"

#include <algorithm>
#include <cctype>

namespace vantor::platform {

namespace {

constexpr int kHighestTrack = 99;  // as on an audio disc

std::string lowered(std::string_view text) {
  std::string out(text);
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // bytes above 0x7F can be as plain char.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// `name` must be lower case already. `path` is also overwritten by a match that is not a
// directory, so it counts only when the result is true.
bool isFolder(Files& files, const std::string& directory, const std::string& name, std::string& path) {
  for (const std::string& entry : files.list(directory)) {
    if (lowered(entry) != name) continue;
    path = directory + "/" + entry;
    if (files.isDirectory(path)) return true;
  }
  return false;
}

}  // namespace

std::optional<int> trackNumberOf(std::string_view fileName) {
  const std::string name = lowered(fileName);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string extension = name.substr(dot + 1);
  if (extension != "ogg" && extension != "flac" && extension != "mp3" && extension != "wav") return std::nullopt;
  std::string_view stem(name.data(), dot);
  if (!stem.starts_with("track")) return std::nullopt;
  stem.remove_prefix(5);
  if (stem.starts_with("_")) stem.remove_prefix(1);
  // Three digits allow "track007" (7) and keep the number at 999 or less before the range check.
  if (stem.empty() || stem.size() > 3) return std::nullopt;
  int number = 0;
  for (char c : stem) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > kHighestTrack) return std::nullopt;
  return number;
}

std::map<int, std::string> findTrackFiles(Files& files, const std::string& gameDirectory) {
  std::map<int, std::string> tracks;
  std::vector<std::string> folders = {gameDirectory};
  for (const char* sub : {"cd", "music"}) {
    std::string path;
    if (isFolder(files, gameDirectory, sub, path)) folders.push_back(path);
  }
  for (const std::string& folder : folders) {
    std::vector<std::string> names = files.list(folder);
    std::sort(names.begin(), names.end());  // the same choice whatever order the system lists in
    for (const std::string& name : names) {
      auto number = trackNumberOf(name);
      if (!number || tracks.count(*number) > 0) continue;
      const std::string path = folder + "/" + name;
      // A directory named like a track does not claim the number, so a later file still can.
      if (!files.isDirectory(path)) tracks[*number] = path;
    }
  }
  return tracks;
}

}  // namespace vantor::platform
