// Little-endian integers of the archive volumes, read from bytes the caller
// has checked are there.
#pragma once

#include <cstdint>

namespace vantor::archive {

inline uint32_t readU24(const uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | static_cast<uint32_t>(bytes[2]) << 16;
}

inline uint32_t readU32(const uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace vantor::archive
