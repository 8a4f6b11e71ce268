#include "platform/text_entry.h"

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

}  // namespace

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
