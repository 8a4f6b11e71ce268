// A file mapped read-only into memory: only the pages read are loaded.
#pragma once

#include <cstddef>
#include <string>

namespace vantor::platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the regular file at `path`; false, and nothing mapped, when it
  // cannot be opened, is no regular file or is empty.
  bool open(const std::string& path);

  const void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace vantor::platform
