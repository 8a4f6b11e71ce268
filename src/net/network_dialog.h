// The network dialog's state between uses: the choice (join or create),
// the address text, and the stored join address that the configuration
// store keeps from one run to the next.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dialogs.h"

namespace vantor::net {

class NetworkDialog {
 public:
  explicit NetworkDialog(platform::Dialogs& dialogs) : dialogs_(dialogs) {}

  struct Choice {
    int mode = platform::kNetworkCreate;  // kNetworkJoin or kNetworkCreate
    std::string address;                  // up to 16 bytes
  };
  // Runs the dialog with this machine's address `local`; nullopt when cancelled.
  std::optional<Choice> ask(const std::array<uint8_t, 4>& local);

  int mode() const { return mode_; }
  const std::string& addressText() const { return addressText_; }
  const std::array<uint8_t, 4>& joinAddress() const { return joinAddress_; }
  void setJoinAddress(const std::array<uint8_t, 4>& address) { joinAddress_ = address; }

  static constexpr size_t kMaxAddressText = 16;

 private:
  platform::Dialogs& dialogs_;
  int mode_ = platform::kNetworkCreate;
  std::string addressText_ = "0.0.0.0";
  std::array<uint8_t, 4> local_{};
  std::array<uint8_t, 4> joinAddress_{};
};

}  // namespace vantor::net
