#include "net/network_dialog.h"

namespace vantor::net {

std::array<uint8_t, 4> parseJoinAddress(const std::string& text) {
  std::array<uint8_t, 4> address{};
  size_t at = 0;
  for (size_t part = 0; part < address.size(); ++part) {
    if (part > 0) {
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
    address[part] = static_cast<uint8_t>(negative ? 0u - value : value);
  }
  return address;
}

std::optional<NetworkDialog::Choice> NetworkDialog::ask(const std::array<uint8_t, 4>& local) {
  local_ = local;
  platform::NetworkDialogRequest request;
  request.mode = mode_;
  request.local = local_;
  request.join = joinAddress_;
  const platform::NetworkDialogAnswer answer = dialogs_.networkDialog(request);
  if (answer.joinText) joinAddress_ = parseJoinAddress(*answer.joinText);
  if (!answer.ok) return std::nullopt;
  mode_ = answer.mode == platform::kNetworkJoin ? platform::kNetworkJoin : platform::kNetworkCreate;
  addressText_ = answer.address.substr(0, kMaxAddressText);
  return Choice{mode_, addressText_};
}

}  // namespace vantor::net
