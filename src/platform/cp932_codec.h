// Shift-JIS (code page 932) from the tables made at build time: converting
// is a table look-up, needs nothing of the system and may be done from any
// thread at the same time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace vantor::platform {

class Cp932Codec final : public TextCodec {
 public:
  std::string toUtf8(std::string_view sjis,
                     const std::function<void(std::string& out, uint8_t byte)>& onInvalid = {}) override;
  std::optional<std::string> fromUtf8(std::string_view utf8) override;
};

// True for the first byte of a two-byte Shift-JIS character.
inline bool isSjisLead(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

}  // namespace vantor::platform
