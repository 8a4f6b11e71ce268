/*
 * Converts between Shift-JIS and UTF-8 with code points as the step between. One way indexes the
 * tables by byte or by lead and trail; the other searches a list sorted by code point. Bytes that
 * have no character go to the caller's handler and the text goes on, while a code point with no
 * Shift-JIS form ends the conversion with no result.
 */
#include "platform/cp932_codec.h"

#include <array>

#include "platform/cp932_table.h"
#include "platform/utf8.h"

namespace vantor::platform {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

bool isSjisTrail(uint8_t byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

uint32_t pairCodePoint(uint8_t lead, uint8_t trail) {
  // The rows close the gap between the two lead ranges: 0x9F gives row 30 and 0xE0 row 31.
  const int row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
  return kCp932Pairs[row * 256 + trail];
}

// The bytes of a code point (one byte, or lead << 8 | trail); kNone when
// it has no Shift-JIS form.
uint32_t searchBytesOf(uint32_t cp) {
  size_t low = 0;
  size_t high = kCp932ReverseCount;
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (kCp932Reverse[2 * mid] < cp) low = mid + 1;
    else high = mid;
  }
  // low is now the first entry not below cp, or the count when all are below, so the bound is
  // tested before the read.
  return low < kCp932ReverseCount && kCp932Reverse[2 * low] == cp ? kCp932Reverse[2 * low + 1] : kNone;
}

// The same, with the ASCII code points (most of any text) taken from a
// table made once by the search.
uint32_t bytesOf(uint32_t cp) {
  static const std::array<uint32_t, 0x80> kAscii = [] {
    std::array<uint32_t, 0x80> table{};
    for (uint32_t c = 0; c < table.size(); ++c) table[c] = searchBytesOf(c);
    return table;
  }();
  return cp < kAscii.size() ? kAscii[cp] : searchBytesOf(cp);
}

}  // namespace

std::string Cp932Codec::toUtf8(std::string_view sjis,
                               const std::function<void(std::string& out, uint8_t byte)>& onInvalid) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  auto invalid = [&](uint8_t byte) {
    if (onInvalid) onInvalid(out, byte);
  };
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto byte = static_cast<uint8_t>(sjis[i]);
    if (!isSjisLead(byte)) {
      if (kCp932Single[byte] != kNone) {
        appendUtf8(out, kCp932Single[byte]);
      } else {
        invalid(byte);
      }
      continue;
    }
    const bool hasTrail = i + 1 < sjis.size() && isSjisTrail(static_cast<uint8_t>(sjis[i + 1]));
    if (!hasTrail) {
      invalid(byte);  // the next byte is looked at on its own
      continue;
    }
    const auto trail = static_cast<uint8_t>(sjis[i + 1]);
    const uint32_t cp = pairCodePoint(byte, trail);
    if (cp != kNone) {
      appendUtf8(out, cp);
    } else {
      // A well-formed pair without a character is reported byte by byte, and both bytes are
      // consumed.
      invalid(byte);
      invalid(trail);
    }
    ++i;
  }
  return out;
}

std::optional<std::string> Cp932Codec::fromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp;
    if (!nextUtf8(utf8, pos, cp)) return std::nullopt;
    const uint32_t bytes = bytesOf(static_cast<uint32_t>(cp));
    if (bytes == kNone) return std::nullopt;
    // 0x82A0 goes out as 0x82, then 0xA0; a value up to 0xFF is one byte.
    if (bytes > 0xFF) out += static_cast<char>(bytes >> 8);
    out += static_cast<char>(bytes & 0xFF);
  }
  return out;
}

}  // namespace vantor::platform
