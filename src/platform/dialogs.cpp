/*
 * Writes a four-byte address as dotted text and reads such text back, stopping at the first part
 * that does not fit and keeping those before it.
 */
#include "platform/dialogs.h"

namespace vantor::platform {

std::string dottedAddress(const std::array<uint8_t, 4>& address) {
  return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
         std::to_string(address[3]);
}

std::array<uint8_t, 4> parseJoinAddress(const std::string& text) {
  std::array<uint8_t, 4> address{};
  size_t at = 0;
  for (size_t part = 0; part < address.size(); ++part) {
    if (part > 0) {
      // Parts not reached keep their 0, so "10.5" gives 10.5.0.0.
      if (at >= text.size() || text[at] != '.') break;
      ++at;
    }
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    if (at >= text.size() || text[at] < '0' || text[at] > '9') break;
    uint32_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + static_cast<uint32_t>(text[at] - '0');
      ++at;
    }
    // Only the low byte stays: 300 becomes 44, and -1 wraps to 255.
    address[part] = static_cast<uint8_t>(negative ? 0u - value : value);
  }
  return address;
}

}  // namespace vantor::platform
