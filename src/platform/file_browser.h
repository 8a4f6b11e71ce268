// What a file dialog shows and does, without drawing it: the folder being
// looked at, its sub-folders and the files that match the filter, and the
// name field. Paths and names are native (UTF-8).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"
#include "platform/files.h"

namespace vantor::platform {

// True when `name` matches one of the ';'-separated patterns of `filter`
// ('*' any run, '?' one byte), ignoring ASCII case; an empty filter, "*"
// and "*.*" match every name.
bool matchesFileFilter(std::string_view filter, std::string_view name);

class FileBrowser {
 public:
  struct Entry {
    std::string name;
    bool folder = false;
  };

  // `initialName` may hold a folder part (relative to the current
  // directory, or absolute); the browser starts in that folder with the
  // rest in the name field.
  FileBrowser(Files& files, FileDialogKind kind, std::string filter, std::string_view initialName);

  const std::string& folder() const { return folder_; }
  const std::string& filter() const { return filter_; }
  // Sub-folders first, then the matching files, each sorted ignoring case.
  const std::vector<Entry>& entries() const { return entries_; }
  std::string name;  // the name field

  void enter(const std::string& subfolder);
  void up();
  // OK: a name naming a folder enters it (and clears the field) and gives
  // an empty result; otherwise the full path of the chosen file, which for
  // opening must exist. Empty when there is nothing to choose.
  std::string choose();

 private:
  void moveTo(const std::string& path);
  void refresh();
  std::string pathOf(const std::string& entryName) const;

  Files& files_;
  FileDialogKind kind_;
  std::string filter_;
  std::string folder_;  // absolute, without a trailing '/' (except the root)
  std::vector<Entry> entries_;
};

}  // namespace vantor::platform
