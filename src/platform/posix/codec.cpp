/*
 * Converts between Shift-JIS and UTF-8 from tables filled by asking iconv about each possible
 * character once. The constructor first decodes the single bytes and the lead and trail pairs,
 * collecting the code points it meets, then encodes those code points back to fill the reverse
 * map. Both iconv handles are closed before it ends, and the conversion methods only read the
 * tables. When a handle cannot be opened the tables stay empty and `valid()` stays false.
 */
#include "platform/posix/codec.h"

#include <iconv.h>

#include <cerrno>

#include "platform/utf8.h"

namespace vantor::platform {
namespace {

// One conversion through iconv; nullopt when the input has no form in the
// target encoding (or is incomplete).
std::optional<std::string> convertOnce(iconv_t cd, std::string_view input) {
  // Returns the handle to its initial state, as an earlier input may have failed halfway.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in(input);
  char out[32];
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out;
  size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  // A call without input writes out whatever the converter still holds back.
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
  return std::string(out, static_cast<size_t>(outPtr - out));
}

// The code point of a UTF-8 text holding exactly one character.
uint32_t singleCodePoint(const std::string& utf8) {
  size_t at = 0;
  char32_t c;
  // The failure value equals `kNone`, which lets the constructor store the result directly and
  // test it afterwards.
  return nextUtf8(utf8, at, c) && at == utf8.size() ? static_cast<uint32_t>(c) : 0xFFFFFFFFu;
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
    // A lead byte alone is no character, so its slot stays `kNone`.
    if (!isSjisLead(static_cast<uint8_t>(b))) learn(std::string_view(&byte, 1), single_[b]);
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isSjisLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!isSjisTrail(static_cast<uint8_t>(trail))) continue;
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      // The pair 82 A0 lands at index 0x82A0.
      learn(std::string_view(pair, 2), pairs_[lead << 8 | trail]);
    }
  }
  // The reverse direction is what iconv itself chooses, so that characters
  // with two Shift-JIS forms (NEC and IBM extensions) encode as it does.
  for (uint32_t cp : seen) {
    // Two Shift-JIS forms can decode to one code point, which then appears twice in `seen`.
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
  // A two-byte character usually takes three bytes in UTF-8.
  out.reserve(sjis.size() * 3 / 2);
  auto invalid = [&](uint8_t byte) {
    // Without a handler, bytes that cannot be converted are dropped.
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
      // The pair is well formed but unmapped, so both bytes are reported and both are consumed.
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
    char32_t cp;
    if (!nextUtf8(utf8, pos, cp)) return std::nullopt;
    auto found = reverse_.find(cp);
    if (found == reverse_.end()) return std::nullopt;
    // The size of the value tells the length: 0x82A0 gives the bytes 82 A0, while 0x41 gives just
    // 41.
    if (found->second > 0xFF) out += static_cast<char>(found->second >> 8);
    out += static_cast<char>(found->second & 0xFF);
  }
  return out;
}

}  // namespace vantor::platform
