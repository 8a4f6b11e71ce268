/*
 * Does the work of the string commands on Shift-JIS byte strings. Positions and lengths arrive in
 * characters, so skipCharacters and firstCharacters walk from the front to find byte offsets, and
 * cutting, searching and padding build on those offsets. packText and unpackText carry a text
 * through 16-bit values and back.
 */
#include "core/string_variables.h"

#include "text/shift_jis.h"

namespace vantor::core {
namespace {

constexpr std::string_view kFullWidthBlank = "\x81\x40";

// One static string, so stringAt can return a reference that stays valid when the index names
// nothing.
const std::string& emptyText() {
  static const std::string empty;
  return empty;
}

bool isLengthLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

const std::string& stringAt(const StringList& strings, uint32_t i) {
  return i < strings.size() ? strings[i] : emptyText();
}

void setString(StringList& strings, uint32_t i, std::string_view text) {
  if (i < strings.size()) strings[i] = std::string(untilZero(text));
}

void resizeStrings(StringList& strings, uint16_t c) { strings.resize(static_cast<size_t>(c) + 1); }

std::string_view untilZero(std::string_view text) {
  size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

size_t characterCount(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += text::characterLength(text, at)) ++count;
  return count;
}

// The end is tested before each step, so landing exactly on it succeeds: on a text of three
// characters n = 3 gives its size, n = 4 gives nullopt.
std::optional<size_t> skipCharacters(std::string_view text, size_t from, size_t n) {
  size_t at = from;
  for (size_t i = 0; i < n; ++i) {
    if (at >= text.size()) return std::nullopt;
    at += text::characterLength(text, at);
  }
  return at;
}

std::string_view firstCharacters(std::string_view text, size_t n) {
  size_t at = 0;
  for (size_t i = 0; i < n && at < text.size(); ++i) at += text::characterLength(text, at);
  return text.substr(0, at);
}

// A lead byte standing last counts as one character, so the walk never steps past the end. The
// result keeps 16 bits, so 65536 characters read as 0.
uint16_t lengthInCharacters(std::string_view text) {
  uint32_t count = 0;
  for (size_t at = 0; at < text.size(); ++count) {
    at += isLengthLead(static_cast<uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
  }
  return static_cast<uint16_t>(count);
}

// A start s equal to the source's character count is accepted and appends nothing. A dest shorter
// than k is not filled up first.
std::optional<std::string> cutAndJoin(std::string_view dest, size_t k, std::string_view source, size_t s, size_t n) {
  auto start = skipCharacters(source, 0, s);
  if (!start) return std::nullopt;
  std::string out(firstCharacters(dest, k));
  out += firstCharacters(source.substr(*start), n);
  return out;
}

std::optional<uint16_t> findFrom(std::string_view text, std::string_view needle, size_t s) {
  auto start = skipCharacters(text, 0, s);
  if (!start) return std::nullopt;
  // The match is a byte offset and is walked back into characters: "abcabc" with needle "c" and s
  // = 3 matches at byte 5, distance 2.
  size_t match = text.find(needle, *start);
  if (match == std::string_view::npos) return std::nullopt;
  uint32_t distance = 0;
  for (size_t at = *start; at < match; at += text::characterLength(text, at)) ++distance;
  return static_cast<uint16_t>(distance);
}

std::string cutOrFill(std::string_view text, size_t n) {
  size_t count = characterCount(text);
  if (n <= count) return std::string(firstCharacters(text, n));
  std::string out(text);
  for (size_t i = count; i < n; ++i) out += kFullWidthBlank;
  return out;
}

std::string rightAligned(std::string_view text, size_t n) {
  size_t count = characterCount(text);
  // Must come before the skip below, which for n = 0 would pass over the whole text and return
  // nothing.
  if (n == 0) return std::string(text);
  if (count < n) {
    std::string out;
    for (size_t i = count; i < n; ++i) out += kFullWidthBlank;
    return out + std::string(text);
  }
  auto from = skipCharacters(text, 0, count - n);
  return std::string(text.substr(from.value_or(0)));
}

std::string fullWidthNumberText(uint16_t n, uint16_t v) {
  std::string digits = std::to_string(v);
  // For v = 42, n = 4 gives two blanks and both digits, n = 1 keeps just the 2.
  size_t width = n == 0 ? digits.size() : n;
  std::string out;
  if (width > digits.size()) {
    for (size_t i = digits.size(); i < width; ++i) out += kFullWidthBlank;
  } else {
    digits.erase(0, digits.size() - width);
  }
  for (char d : digits) {
    out += '\x82';
    out += static_cast<char>(0x4F + (d - '0'));  // "０" is 0x82 0x4F
  }
  return out;
}

std::vector<uint16_t> packText(std::string_view text) {
  std::string_view bytes = untilZero(text);
  // One + 1 makes room for the zero byte, the other rounds up: "ABC" becomes 0x4241, 0x0043, and
  // "AB" becomes 0x4241, 0.
  std::vector<uint16_t> values((bytes.size() + 1 + 1) / 2, 0);
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]));
    values[i / 2] = static_cast<uint16_t>(values[i / 2] | (i % 2 == 0 ? b : b << 8));
  }
  return values;
}

// Values without a zero byte give all their bytes, two for each value.
std::string unpackText(const std::vector<uint16_t>& values) {
  std::string out;
  for (uint16_t value : values) {
    for (int half = 0; half < 2; ++half) {
      auto b = static_cast<char>(half == 0 ? value & 0xFF : value >> 8);
      if (b == '\0') return out;
      out += b;
    }
  }
  return out;
}

}  // namespace vantor::core
