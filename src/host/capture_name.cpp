/*
 * Builds numbered file names and tries them upwards from 0, proposing the first that does not open
 * for reading.
 */
#include "host/capture_name.h"

#include <cstdio>

namespace vantor::host {
namespace {
constexpr size_t kMaxPath = 260;
constexpr unsigned kLastNumber = 65534;
}  // namespace

std::string captureFileName(const std::string& base, unsigned number, const std::string& extension) {
  char digits[8];
  // The mask keeps the number to four digits, which fit the buffer: 31 gives "001F" and 65536
  // gives "0000".
  std::snprintf(digits, sizeof digits, "%04X", number & 0xFFFFu);
  return base + digits + "." + extension;
}

std::optional<std::string> proposeCaptureName(platform::Files& files, const std::string& base,
                                              const std::string& extension) {
  // The 5 counts the four digits and the dot.
  if (base.size() + extension.size() + 5 > kMaxPath) return std::nullopt;
  for (unsigned number = 0; number <= kLastNumber; ++number) {
    std::string name = captureFileName(base, number, extension);
    if (files.open(name, platform::OpenMode::Read) == nullptr) return name;
  }
  return std::nullopt;
}

}  // namespace vantor::host
