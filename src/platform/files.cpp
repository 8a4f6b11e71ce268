/*
 * Builds whole-file reading and crash-proof replacement from the virtual calls of Files, so each
 * backend shares them.
 */
#include "platform/files.h"

#include <atomic>
#include <chrono>

namespace vantor::platform {

std::optional<std::vector<uint8_t>> Files::readAll(const std::string& path) {
  auto file = open(path, OpenMode::Read);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  const int64_t size = file->size();
  // The size is only a hint for the allocation; the loop reads until a read returns 0.
  if (size > 0) bytes.reserve(static_cast<size_t>(size));
  uint8_t buffer[65536];
  while (size_t n = file->read(buffer, sizeof buffer)) bytes.insert(bytes.end(), buffer, buffer + n);
  return bytes;
}

bool Files::writeAtomically(const std::string& path, std::string_view bytes) {
  // A name of our own beside the target, never one that exists already.
  static std::atomic<uint32_t> counter{0};
  const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string temp;
  std::unique_ptr<File> file;
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    // The counter keeps names apart between threads, the clock between runs; CreateNew turns a
    // remaining clash into another attempt.
    temp = path + ".tmp" + std::to_string(stamp % 1000000007ULL) + "-" + std::to_string(counter++);
    file = open(temp, OpenMode::CreateNew);
  }
  if (!file) return false;
  const bool written = file->write(bytes.data(), bytes.size()) == bytes.size() && file->flush();
  // Closes the file before it is renamed or removed.
  file.reset();
  if (!written || !rename(temp, path)) {
    remove(temp);
    return false;
  }
  const size_t slash = path.rfind('/');
  // A failure here returns false although the new file is already in place.
  return syncDirectory(slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1));
}

}  // namespace vantor::platform
