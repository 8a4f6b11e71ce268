// The run codings of the picture formats, as pure functions from coded
// bytes to a caller's output buffer.
//
// Damaged input never makes them read or write outside the two buffers:
// a code whose bytes pass the end of the input ends the decode there; a run
// or copy that would pass the end of the output is cut at the end; a copy
// from before the start of the output (rows above the first row, the
// column before the first) gives 0 for those bytes. Output the input does
// not reach keeps what the caller put there (the decoder clears it to 0,
// so such a picture shows index 0 / black / transparent for the missing
// part).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantor::archive {

// What a run decode did.
struct RunResult {
  size_t produced = 0;   // output units written (bytes, or 16-bit pixels)
  bool skipCodes = false;  // an 8-bit stream used one of the codes 0xF9..0xFB
};

// 8-bit run coding (PM 8-bit pixels and alpha planes); `width` is the row
// length the copy codes refer to. Stops once out.size() bytes are out.
RunResult decodeRun8(std::span<const uint8_t> in, std::span<uint8_t> out, size_t width);

// 16-bit run coding (PM 16-bit pixels); output pixels as little-endian
// byte pairs in `out` (out.size() / 2 pixels).
RunResult decodeRun16(std::span<const uint8_t> in, std::span<uint8_t> out, size_t width);

// Planar plane data: `columns` groups of 8 pixels, each of 4 planes of
// `height` bytes, into `out` (columns × 4 × height bytes).
RunResult decodePlanes(std::span<const uint8_t> in, std::span<uint8_t> out, size_t columns, size_t height);

// The 16-bit pixel of code 0xF9 from the shared top bits t and the byte d.
constexpr uint16_t pixelFromSharedBits(uint8_t t, uint8_t d) {
  return static_cast<uint16_t>((t & 0xE0) << 8 | (d & 0xC0) << 5 | (t & 0x18) << 6 | (d & 0x3C) << 3 |
                               (t & 0x07) << 2 | (d & 0x03));
}
// The shared top bits of a pixel (the inverse split of pixelFromSharedBits).
constexpr uint8_t sharedBitsOf(uint16_t p) {
  return static_cast<uint8_t>((p >> 8 & 0xE0) | (p >> 6 & 0x18) | (p >> 2 & 0x07));
}
constexpr uint8_t ownBitsOf(uint16_t p) {
  return static_cast<uint8_t>((p >> 5 & 0xC0) | (p >> 3 & 0x3C) | (p & 0x03));
}

}  // namespace vantor::archive
