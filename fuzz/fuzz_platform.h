// The scratch platform of the fuzz targets that read and write game files:
// one headless platform per process in a folder of its own under the
// temporary directory, kept to the end of the process (the virtual clock
// must outlive every engine thread and the thread-local storage of exit)
// and its folder removed when the process ends.
#pragma once

#include <filesystem>
#include <system_error>
#include <utility>

#include "tests/support/headless_platform.h"

namespace vantor::fuzzing {

// Removes a folder, and whatever it holds, when destroyed.
class FolderRemover {
 public:
  explicit FolderRemover(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~FolderRemover() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  FolderRemover(const FolderRemover&) = delete;
  FolderRemover& operator=(const FolderRemover&) = delete;

 private:
  std::filesystem::path folder_;
};

inline testing::HeadlessPlatform& fuzzPlatform() {
  static testing::HeadlessPlatform& platform = *new testing::HeadlessPlatform();
  static const FolderRemover remover(platform.game().parent_path());
  return platform;
}

}  // namespace vantor::fuzzing
