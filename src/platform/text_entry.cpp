#include "platform/text_entry.h"

#include "platform/utf8.h"

namespace vantor::platform {
namespace {

// Length of the UTF-8 sequence that begins with `lead`; 0 for a byte that
// cannot begin one.
size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool leadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The code points of `utf8`; a bad byte stands for itself as U+FFFD.
std::u32string codePoints(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c;
    if (nextUtf8(utf8, i, c)) {
      out += c;
    } else {
      out += U'\uFFFD';
      ++i;
    }
  }
  return out;
}

// U+FF61 to U+FF9F, the half-width katakana and marks, as full-width ones.
constexpr char32_t kFullKana[63] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

bool takesVoicedMark(char32_t kana) {
  return (kana >= 0x30AB && kana <= 0x30C2 && kana % 2 == 1) || kana == 0x30C4 || kana == 0x30C6 ||
         kana == 0x30C8 || (kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0);
}
bool takesSemiVoicedMark(char32_t kana) { return kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0; }

// A printable ASCII character as its full-width form; \ ~ ' " as the
// forms the engine's own width table pairs them with (￥ ￣ ’ ”).
char32_t fullWidthAscii(char32_t c) {
  switch (c) {
    case U' ': return 0x3000;
    case U'\\': return 0xFFE5;
    case U'~': return 0xFFE3;
    case U'\'': return 0x2019;
    case U'"': return 0x201D;
    default: return c - 0x21 + 0xFF01;
  }
}

}  // namespace

std::string textFieldEntry(std::string_view utf8, int maxChars) {
  const std::u32string in = codePoints(utf8);
  std::string out;
  int count = 0;
  for (size_t i = 0; i < in.size() && count < maxChars; ++i) {
    char32_t c = in[i];
    if (c >= 0x20 && c <= 0x7E) {
      c = fullWidthAscii(c);
    } else if (c >= 0xFF61 && c <= 0xFF9F) {
      c = kFullKana[c - 0xFF61];
      const char32_t next = i + 1 < in.size() ? in[i + 1] : 0;
      if (next == 0xFF9E && c == 0x30A6) {
        c = 0x30F4;  // ｳﾞ: ヴ
        ++i;
      } else if (next == 0xFF9E && takesVoicedMark(c)) {
        c += 1;
        ++i;
      } else if (next == 0xFF9F && takesSemiVoicedMark(c)) {
        c += 2;
        ++i;
      }
    }
    appendUtf8(out, c);
    ++count;
  }
  return out;
}

EnteredText enteredTextToShiftJis(TextCodec& codec, std::string_view utf8) {
  EnteredText out;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t length = sequenceLength(static_cast<unsigned char>(utf8[i]));
    if (length == 0 || i + length > utf8.size()) {
      // A bad or cut-off sequence counts as one character, its tail included.
      ++out.dropped;
      ++i;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    if (auto converted = codec.fromUtf8(utf8.substr(i, length)); converted && !converted->empty()) {
      out.sjis += *converted;
    } else {
      ++out.dropped;
    }
    i += length;
  }
  return out;
}

std::string_view cutShiftJis(std::string_view sjis, size_t maxBytes) {
  size_t i = 0;
  while (i < sjis.size()) {
    const size_t width = leadByte(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
    if (i + width > maxBytes || i + width > sjis.size()) break;
    i += width;
  }
  return sjis.substr(0, i);
}

}  // namespace vantor::platform
