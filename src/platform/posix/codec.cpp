#include "platform/posix/codec.h"

#include <iconv.h>

#include <cerrno>

namespace vantor::platform {
namespace {

// One conversion through iconv; nullopt when the input has no form in the
// target encoding (or is incomplete).
std::optional<std::string> convertOnce(iconv_t cd, std::string_view input) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in(input);
  char out[32];
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out;
  size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
  return std::string(out, static_cast<size_t>(outPtr - out));
}

// The code point of a UTF-8 text holding exactly one character.
uint32_t singleCodePoint(const std::string& utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  switch (utf8.size()) {
    case 1: return p[0];
    case 2: return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    case 3: return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    case 4: return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    default: return 0xFFFFFFFFu;
  }
}

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 character at `pos`; false for malformed input
// (overlong forms, surrogates and values above U+10FFFF included).
bool nextCodePoint(std::string_view s, size_t& pos, uint32_t& cp) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  size_t length;
  uint32_t minimum;
  if (lead < 0x80) {
    cp = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07u, minimum = 0x10000;
  } else {
    return false;
  }
  if (pos + length > s.size()) return false;
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if ((c & 0xC0) != 0x80) return false;
    cp = cp << 6 | (c & 0x3Fu);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  pos += length;
  return true;
}

bool isSjisTrail(uint8_t byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

}  // namespace

IconvCodec::IconvCodec() : single_(256, kNone), pairs_(65536, kNone) {
  iconv_t decode = iconv_open("UTF-8", "CP932");
  if (decode == reinterpret_cast<iconv_t>(-1)) return;
  iconv_t encode = iconv_open("CP932", "UTF-8");
  if (encode == reinterpret_cast<iconv_t>(-1)) {
    iconv_close(decode);
    return;
  }
  std::vector<uint32_t> seen;
  auto learn = [&](std::string_view bytes, uint32_t& slot) {
    if (auto utf8 = convertOnce(decode, bytes)) {
      slot = singleCodePoint(*utf8);
      if (slot != kNone) seen.push_back(slot);
    }
  };
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    if (!isSjisLead(static_cast<uint8_t>(b))) learn(std::string_view(&byte, 1), single_[b]);
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isSjisLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!isSjisTrail(static_cast<uint8_t>(trail))) continue;
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      learn(std::string_view(pair, 2), pairs_[lead << 8 | trail]);
    }
  }
  // The reverse direction is what iconv itself chooses, so that characters
  // with two Shift-JIS forms (NEC and IBM extensions) encode as it does.
  for (uint32_t cp : seen) {
    if (reverse_.count(cp)) continue;
    std::string utf8;
    appendUtf8(utf8, cp);
    if (auto sjis = convertOnce(encode, utf8)) {
      if (sjis->size() == 1) {
        reverse_[cp] = static_cast<uint8_t>((*sjis)[0]);
      } else if (sjis->size() == 2) {
        reverse_[cp] = static_cast<uint16_t>(static_cast<uint8_t>((*sjis)[0]) << 8 | static_cast<uint8_t>((*sjis)[1]));
      }
    }
  }
  iconv_close(encode);
  iconv_close(decode);
  valid_ = true;
}

std::string IconvCodec::toUtf8(std::string_view sjis,
                               const std::function<void(std::string& out, uint8_t byte)>& onInvalid) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  auto invalid = [&](uint8_t byte) {
    if (onInvalid) onInvalid(out, byte);
  };
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto byte = static_cast<uint8_t>(sjis[i]);
    if (!isSjisLead(byte)) {
      if (single_[byte] != kNone) {
        appendUtf8(out, single_[byte]);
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
    const uint32_t cp = pairs_[byte << 8 | trail];
    if (cp != kNone) {
      appendUtf8(out, cp);
    } else {
      invalid(byte);
      invalid(trail);
    }
    ++i;
  }
  return out;
}

std::optional<std::string> IconvCodec::fromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    uint32_t cp;
    if (!nextCodePoint(utf8, pos, cp)) return std::nullopt;
    auto found = reverse_.find(cp);
    if (found == reverse_.end()) return std::nullopt;
    if (found->second > 0xFF) out += static_cast<char>(found->second >> 8);
    out += static_cast<char>(found->second & 0xFF);
  }
  return out;
}

}  // namespace vantor::platform
