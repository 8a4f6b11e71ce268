// A rectangle of a surface as a Windows bitmap file (the screen capture):
// 8-bit surfaces with their colour table, 24-bit ones as stored, 16-bit
// ones widened to 24 bits; rows bottom-up, each padded to 4 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/geometry.h"
#include "graphics/surface.h"
#include "platform/files.h"

namespace vantor::graphics {

inline constexpr uint32_t kBitmapHeaderSize = 54;           // file header + information header
inline constexpr uint32_t kBitmapColourTableSize = 1024;    // 256 × blue, green, red, 0

// The file's bytes for `rect` clamped to the surface. Empty when the
// surface is not created, the clamped rectangle is empty or the depth is
// not 8, 16 or 24.
std::vector<uint8_t> encodeBitmap(const Surface& surface, Rect rect);

// Encodes, then creates `path` anew and writes it. False when there is
// nothing to write, the file cannot be created or a write fails (a file
// cut short by a failed write stays).
bool writeBitmap(const Surface& surface, platform::Files& files, const std::string& path, Rect rect);

}  // namespace vantor::graphics
