/*
 * Remembers which font file a list of families resolved to, so that later runs can skip the
 * look-up. FontFileCache keeps the answers in a map backed by a small text file, and trusts one
 * only while the font file's stamp is unchanged. The whole file is ignored when it was written
 * under another fontconfig stamp. One cache serves the process: rememberFontFilesIn() gives it a
 * folder, resolveFontFile() queries it, and a mutex guards both because the class does no locking.
 */
#include "platform/freetype/font_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/freetype/font_lookup.h"
#include "platform/posix/atomic_file.h"

namespace vantor::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader = "vantor36 font files 1";
constexpr const char* kFileName = "font-files.txt";
constexpr uintmax_t kLargestCache = 64 * 1024;  // a few lines; anything larger is not ours

// Families A and B with fallback f give "A|B||f"; the order counts, as it does for the look-up's
// arguments.
std::string keyOf(const std::vector<std::string>& families, const std::string& fallbackFile) {
  std::string key;
  for (const std::string& family : families) key += family + '|';
  return key + '|' + fallbackFile;
}

// "-" replaces a time that cannot be read, so a configuration file that appears or vanishes
// changes the stamp too.
std::string mtimeOf(const fs::path& path) {
  std::error_code ec;
  fs::file_time_type time = fs::last_write_time(path, ec);
  return ec ? std::string("-") : std::to_string(time.time_since_epoch().count());
}

// Tabs separate the fields of the cache file and line ends its records, so text holding either
// cannot be stored.
bool oneLine(const std::string& text) { return text.find_first_of("\t\r\n") == std::string::npos; }

}  // namespace

FontFileCache::FontFileCache(std::string path, std::string configStamp, Lookup lookup)
    : path_(std::move(path)), configStamp_(std::move(configStamp)), lookup_(std::move(lookup)) {}

std::string FontFileCache::find(const std::vector<std::string>& families, const std::string& fallbackFile) {
  load();
  const std::string key = keyOf(families, fallbackFile);
  auto kept = entries_.find(key);
  // A font file that has gone has an empty stamp, which never equals a kept one, so it is looked
  // up again.
  if (kept != entries_.end() && fileStamp(kept->second.file) == kept->second.stamp) return kept->second.file;
  std::string file = lookup_(families, fallbackFile);
  const std::string stamp = fileStamp(file);
  // An answer that cannot be stored is still returned, but the outdated entry for this key is
  // removed from the map and the file.
  if (file.empty() || stamp.empty() || !oneLine(key) || !oneLine(file)) {
    if (kept != entries_.end()) {
      entries_.erase(kept);
      save();
    }
    return file;
  }
  entries_[key] = Entry{file, stamp};
  save();
  return file;
}

void FontFileCache::load() {
  if (loaded_) return;
  // Set before reading, so a missing or damaged file is tried only once.
  loaded_ = true;
  if (path_.empty()) return;
  std::error_code ec;
  // file_size() returns the largest value on error, so a failed query is turned away by the same
  // comparison.
  if (!fs::is_regular_file(path_, ec) || fs::file_size(path_, ec) > kLargestCache) return;
  std::ifstream in(path_, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return;
  if (!std::getline(in, line) || line != "config\t" + configStamp_) return;  // written under another configuration
  std::map<std::string, Entry> entries;
  while (std::getline(in, line)) {
    const size_t first = line.find('\t');
    const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    // A record has exactly two tabs: key, file, stamp. Entries gather in a local map, so one bad
    // line leaves entries_ empty instead of half filled.
    if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos) return;  // damaged: all of it
    std::string file = line.substr(first + 1, second - first - 1);
    std::string stamp = line.substr(second + 1);
    if (first == 0 || file.empty() || stamp.empty()) return;
    entries[line.substr(0, first)] = Entry{std::move(file), std::move(stamp)};
  }
  entries_ = std::move(entries);
}

void FontFileCache::save() const {
  // An empty path means a cache held in memory only.
  if (path_.empty()) return;
  std::string text = std::string(kHeader) + "\nconfig\t" + configStamp_ + '\n';
  for (const auto& [key, entry] : entries_) text += key + '\t' + entry.file + '\t' + entry.stamp + '\n';
  // A cache that cannot be written only costs the next run its look-up.
  const fs::path folder = fs::path(path_).parent_path();
  if (!folder.empty()) makeDirectories(folder.string(), 0755);
  writeFileAtomically(path_, text);
}

// Joins each configuration path with its modification time. A changed environment variable alters
// the paths, an edited file or folder the times, and either makes load() discard the old cache.
// Variables set to an empty string count as unset, and XDG_CONFIG_HOME and HOME are used only when
// absolute.
std::string fontconfigStamp() {
  std::vector<fs::path> paths;
  const char* file = std::getenv("FONTCONFIG_FILE");
  paths.emplace_back(file != nullptr && *file != '\0' ? file : "/etc/fonts/fonts.conf");
  const char* folder = std::getenv("FONTCONFIG_PATH");
  paths.emplace_back(folder != nullptr && *folder != '\0' ? fs::path(folder) : fs::path("/etc/fonts"));
  paths.push_back(paths.back() / "conf.d");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  fs::path user = xdg != nullptr && *xdg == '/' ? fs::path(xdg) : home != nullptr && *home == '/' ? fs::path(home) / ".config" : fs::path();
  if (!user.empty()) {
    paths.push_back(user / "fontconfig");
    paths.push_back(user / "fontconfig" / "fonts.conf");
    paths.push_back(user / "fontconfig" / "conf.d");
  }
  if (home != nullptr && *home == '/') paths.push_back(fs::path(home) / ".fonts.conf");
  std::string stamp;
  for (const fs::path& path : paths) {
    std::string part = path.string() + '=' + mtimeOf(path) + ';';
    // The stamp is stored on a single line, so a path that would break it is left out.
    if (oneLine(part)) stamp += part;
  }
  return stamp;
}

// Time and size together, such as "1200:5000"; empty for anything but a regular file, which find()
// takes as not storable.
std::string fileStamp(const std::string& file) {
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return {};
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) return {};
  return mtimeOf(file) + ':' + std::to_string(size);
}

namespace {

// Created on first use, so callers running during static initialisation find it ready.
std::mutex& cacheMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<FontFileCache>& processCache() {
  static std::unique_ptr<FontFileCache> cache;
  return cache;
}

}  // namespace

void rememberFontFilesIn(const std::string& configDir) {
  std::lock_guard<std::mutex> lock(cacheMutex());
  // Replaces any earlier cache along with its in-memory answers, so it belongs before the first
  // font is resolved.
  processCache() = std::make_unique<FontFileCache>(configDir.empty() ? std::string() : (fs::path(configDir) / kFileName).string(),
                                                   fontconfigStamp(), findFontFile);
}

std::string resolveFontFile(const std::vector<std::string>& families, const std::string& fallbackFile) {
  std::lock_guard<std::mutex> lock(cacheMutex());
  // Without a folder set, answers are kept for this process alone and nothing is written.
  if (!processCache()) processCache() = std::make_unique<FontFileCache>(std::string(), std::string(), findFontFile);
  return processCache()->find(families, fallbackFile);
}

}  // namespace vantor::platform
