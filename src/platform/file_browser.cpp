/*
 * Decides what a file dialog lists and what its OK button yields, with no drawing. Each change of
 * folder goes through moveTo(), which normalises the path and has refresh() rebuild the entry
 * list. The name field is a public member that the dialog edits directly; choose() reads it and
 * either enters a folder or returns a path.
 */
#include "platform/file_browser.h"

#include <algorithm>
#include <filesystem>

namespace vantor::platform {
namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Matches without recursion by remembering only the last '*'. On a mismatch that star takes one
// more byte and matching restarts just after it. "*.b" against "a.c.b" tries '.' at offsets 0 to
// 3, fails at 1 because 'c' follows, and succeeds at 3.
bool globMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return fold(x) < fold(y); });
}

std::string trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

bool matchesFileFilter(std::string_view filter, std::string_view name) {
  if (trimmed(filter).empty()) return true;
  size_t pos = 0;
  while (pos <= filter.size()) {
    size_t end = filter.find(';', pos);
    if (end == std::string_view::npos) end = filter.size();
    const std::string pattern = trimmed(filter.substr(pos, end - pos));
    // "*.*" is tested apart because as a glob it would demand a dot and so hide a name like
    // "README". An empty piece, as in "*.a;;*.b", matches nothing.
    if (pattern == "*.*" || (!pattern.empty() && globMatch(pattern, name))) return true;
    pos = end + 1;
  }
  return false;
}

FileBrowser::FileBrowser(Files& files, FileDialogKind kind, std::string filter, std::string_view initialName)
    : files_(files), kind_(kind), filter_(std::move(filter)) {
  std::string initial(initialName);
  std::replace(initial.begin(), initial.end(), '\\', '/');
  const size_t slash = initial.rfind('/');
  std::string start = files_.currentDirectory();
  if (slash != std::string::npos) {
    const std::string part = initial.substr(0, slash);
    // With the current directory "/g", "sav\a.bmp" gives the candidate "/g/sav" and leaves "a.bmp"
    // in the field. When the candidate is no directory, its folder part is dropped and the start
    // folder stays the current directory.
    const std::string candidate = initial[0] == '/' ? (part.empty() ? "/" : part) : start + "/" + part;
    if (files_.isDirectory(candidate)) start = candidate;
    initial = initial.substr(slash + 1);
  }
  name = initial;
  moveTo(start.empty() ? "/" : start);
}

std::string FileBrowser::pathOf(const std::string& entryName) const {
  return folder_ == "/" ? "/" + entryName : folder_ + "/" + entryName;
}

void FileBrowser::enter(const std::string& subfolder) {
  const std::string path = pathOf(subfolder);
  if (!files_.isDirectory(path)) return;
  moveTo(path);
}

void FileBrowser::moveTo(const std::string& path) {
  // The clean-up is textual: "/g/sav/../x/" becomes "/g/x". up() and pathOf() depend on there
  // being no trailing '/' except for the root.
  folder_ = std::filesystem::path(path).lexically_normal().string();
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  refresh();
}

void FileBrowser::up() {
  const size_t slash = folder_.rfind('/');
  if (folder_ == "/" || slash == std::string::npos) return;
  moveTo(slash == 0 ? "/" : folder_.substr(0, slash));
}

std::string FileBrowser::choose() {
  std::string typed = trimmed(name);
  std::replace(typed.begin(), typed.end(), '\\', '/');
  if (typed.empty()) return {};
  const std::string path = typed[0] == '/' ? typed : pathOf(typed);
  if (files_.isDirectory(path)) {
    name.clear();
    moveTo(path);
    return {};
  }
  // Only opening requires the file to exist; any other kind returns the path of a file still to be
  // made.
  if (kind_ == FileDialogKind::Open && !files_.exists(path)) return {};
  return path;
}

void FileBrowser::refresh() {
  std::vector<Entry> folders, matching;
  for (std::string& entry : files_.list(folder_)) {
    if (!entry.empty() && entry[0] == '.') continue;  // hidden
    // pathOf() copies the name before either branch moves it out of the list.
    if (files_.isDirectory(pathOf(entry))) folders.push_back({std::move(entry), true});
    else if (matchesFileFilter(filter_, entry)) matching.push_back({std::move(entry), false});
  }
  auto byName = [](const Entry& a, const Entry& b) { return lessIgnoringCase(a.name, b.name); };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(matching.begin(), matching.end(), byName);
  entries_ = std::move(folders);
  entries_.insert(entries_.end(), matching.begin(), matching.end());
}

}  // namespace vantor::platform
