// Shift-JIS (code page 932) through glibc iconv. The conversion tables are
// built once at construction, so converting is a table look-up and may be
// done from any thread at the same time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text_codec.h"

namespace vantor::platform {

class IconvCodec final : public TextCodec {
 public:
  // Builds the tables; `valid()` is false when iconv has no "CP932".
  IconvCodec();
  bool valid() const { return valid_; }

  std::string toUtf8(std::string_view sjis,
                     const std::function<void(std::string& out, uint8_t byte)>& onInvalid = {}) override;
  std::optional<std::string> fromUtf8(std::string_view utf8) override;

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  bool valid_ = false;
  std::vector<uint32_t> single_;  // 256 code points, kNone for leads and unmapped bytes
  std::vector<uint32_t> pairs_;   // 65 536 code points indexed by lead << 8 | trail
  std::unordered_map<uint32_t, uint16_t> reverse_;  // code point -> 1 or 2 bytes (lead << 8 | trail, or byte)
};

// True for the first byte of a two-byte Shift-JIS character.
inline bool isSjisLead(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

}  // namespace vantor::platform
