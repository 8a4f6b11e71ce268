/*
 * Compares and folds names by ASCII letters alone, and uses that to find a directory entry whose
 * spelling differs only in case.
 */
#include "platform/posix/case_match.h"

#include <dirent.h>
#include <sys/stat.h>

namespace vantor::platform {

namespace {
// Bytes from 0x80 up pass unchanged, so UTF-8 sequences must match exactly, whatever the locale.
char foldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldChar(a[i]) != foldChar(b[i])) return false;
  }
  return true;
}

std::string foldAsciiCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = foldChar(c);
  return out;
}

std::optional<std::string> findEntryIgnoringCase(const std::string& directory, const std::string& name) {
  const std::string base = directory.empty() ? std::string(".") : directory;
  struct stat info;
  // lstat also accepts a link whose target is missing, and a hit saves reading the directory.
  if (::lstat((base + "/" + name).c_str(), &info) == 0) return name;
  DIR* dir = ::opendir(base.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    // Keeping the smallest name makes the result independent of the order readdir gives.
    if (equalsIgnoringAsciiCase(entryName, name) && (!best || entryName < *best)) best = std::string(entryName);
  }
  ::closedir(dir);
  return best;
}

}  // namespace vantor::platform
