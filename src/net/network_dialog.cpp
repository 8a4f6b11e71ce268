/*
 * Runs the network dialog from the remembered mode and join address, and stores what it answers
 * for the next use.
 */
#include "net/network_dialog.h"

namespace vantor::net {

std::optional<NetworkDialog::Choice> NetworkDialog::ask(const std::array<uint8_t, 4>& local) {
  local_ = local;
  platform::NetworkDialogRequest request;
  request.mode = mode_;
  request.local = local_;
  request.join = joinAddress_;
  const platform::NetworkDialogAnswer answer = dialogs_.networkDialog(request);
  // Kept even when the dialog is cancelled; mode and text change only on OK.
  if (answer.join) joinAddress_ = *answer.join;
  if (!answer.ok) return std::nullopt;
  mode_ = answer.mode == platform::kNetworkJoin ? platform::kNetworkJoin : platform::kNetworkCreate;
  addressText_ = answer.address.substr(0, kMaxAddressText);
  return Choice{mode_, addressText_};
}

}  // namespace vantor::net
