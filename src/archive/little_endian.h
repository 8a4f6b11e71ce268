// Little-endian integers of the archive volumes and save files, read from and written to
// bytes the caller has checked are there.
#pragma once

#include <cstdint>

namespace vantor::archive {

inline uint16_t readU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

inline uint32_t readU24(const uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | static_cast<uint32_t>(bytes[2]) << 16;
}

inline uint32_t readU32(const uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void writeU16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace vantor::archive
