// Which command positions of which pages a run dispatched (--coverage-out),
// and the last command dispatched, which the end state reads to tell what
// the run was waiting for when it ended.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vantor::core {

class CommandCoverage final {
 public:
  // Off: only the last command is kept.
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

  // The command byte at `at` of `page` is being dispatched.
  void record(uint32_t page, int32_t at) {
    lastPage_ = page;
    lastAt_ = at;
    if (enabled_) mark(page, at);
  }
  bool anyRecorded() const { return lastAt_ >= 0; }
  uint32_t lastPage() const { return lastPage_; }
  int32_t lastAt() const { return lastAt_; }

  // The positions dispatched on each page, ascending.
  std::map<uint32_t, std::vector<int32_t>> positions() const;
  // {"page": [positions…], …} with pages in ascending order, one line.
  std::string json() const;

 private:
  void mark(uint32_t page, int32_t at);

  bool enabled_ = false;
  uint32_t lastPage_ = 0;
  int32_t lastAt_ = -1;
  std::map<uint32_t, std::vector<bool>> ran_;
  // The map entry of the page marked last: most commands follow one
  // another on the same page.
  uint32_t cachedPage_ = 0;
  std::vector<bool>* cached_ = nullptr;
};

}  // namespace vantor::core
