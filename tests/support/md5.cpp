/*
 * Computes an MD5 digest in one call: it pads a copy of the input to whole 64-byte blocks, folds
 * each block into four state words, and writes those as hexadecimal text.
 */
#include "tests/support/md5.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace vantor::testing {

namespace {

// Rotation for each of the 64 steps, one row per round of 16.
constexpr std::array<uint32_t, 64> kShifts = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n must lie between 1 and 31, since a shift by 32 is undefined; the table holds 4 to 23.
uint32_t rotateLeft(uint32_t x, uint32_t n) { return x << n | x >> (32 - n); }

}  // namespace

std::string md5Hex(std::span<const uint8_t> bytes) {
  std::array<uint32_t, 64> k;
  // The step constants are computed instead of listed: the sine of i + 1 radians, without sign,
  // times 2^32. For i = 0 that gives 0xD76AA478.
  for (size_t i = 0; i < 64; ++i)
    k[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(static_cast<double>(i + 1))) * 4294967296.0));
  uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

  std::vector<uint8_t> message(bytes.begin(), bytes.end());
  const uint64_t bitLength = static_cast<uint64_t>(bytes.size()) * 8;
  // The 0x80 byte is added even when the length already fits. 55 bytes fill one block exactly; 56
  // bytes grow to 120 and, with the 8 length bytes, to two blocks.
  message.push_back(0x80);
  while (message.size() % 64 != 56) message.push_back(0);
  for (int i = 0; i < 8; ++i) message.push_back(static_cast<uint8_t>(bitLength >> (8 * i)));

  for (size_t block = 0; block < message.size(); block += 64) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
      const uint8_t* p = &message[block + 4 * static_cast<size_t>(i)];
      // The top byte is widened to unsigned first, because shifting a value of 128 or more by 24
      // would reach the sign bit of int.
      m[i] = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (uint32_t i = 0; i < 64; ++i) {
      uint32_t f;
      uint32_t g;
      if (i < 16) {
        f = (b & c) | (~b & d);
        g = i;
      } else if (i < 32) {
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
      }
      // The old d is kept until the end because b's update still needs the old a.
      const uint32_t next = d;
      d = c;
      c = b;
      b = b + rotateLeft(a + f + k[i] + m[g], kShifts[i]);
      a = next;
    }
    // Adding to the state, not replacing it, chains each block to the ones before.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
  }

  static const char* kDigits = "0123456789abcdef";
  std::string hex;
  for (uint32_t word : state)
    for (int i = 0; i < 4; ++i) {
      // Low byte first, so the word 0x67452301 would print as 01234567.
      const uint8_t byte = static_cast<uint8_t>(word >> (8 * i));
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 15];
    }
  return hex;
}

}  // namespace vantor::testing
