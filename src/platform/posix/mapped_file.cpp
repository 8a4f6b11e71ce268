/*
 * Maps a whole regular file for reading and unmaps it when the object goes.
 */
#include "platform/posix/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor::platform {

MappedFile::~MappedFile() {
  if (data_ != nullptr) munmap(data_, size_);
}

bool MappedFile::open(const std::string& path) {
  // One object maps one file; a second call fails and keeps the first mapping.
  if (data_ != nullptr) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  void* data = MAP_FAILED;
  // mmap refuses a length of zero, so empty files are left out here.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);  // the mapping stays without it
  if (data == MAP_FAILED) return false;
  data_ = data;
  size_ = static_cast<std::size_t>(info.st_size);
  return true;
}

}  // namespace vantor::platform
