// The engine's network layer: the one client, the one relay server, the
// network dialog, and the two operations on top of them. This is the
// header the rest of the engine includes.
#pragma once

#include <array>
#include <cstdint>

#include "net/net_client.h"
#include "net/net_server.h"
#include "net/network_dialog.h"
#include "net/wire.h"
#include "platform/dialogs.h"
#include "platform/sockets.h"

namespace vantor::net {

class Network {
 public:
  Network(platform::Sockets& sockets, platform::Dialogs& dialogs)
      : sockets_(sockets), client_(sockets, dialogs), server_(sockets), dialog_(dialogs) {}

  // This machine's address (the first IPv4 one that is not loopback, else
  // 127.0.0.1); starts the sockets if needed.
  std::array<uint8_t, 4> localAddress();
  // Creates a channel: the relay server at `port` for `max` players, and
  // this engine's client connected to it. Only once the sockets were
  // started, while no server runs and the client is not connected.
  bool createChannel(uint16_t port, uint32_t max);

  // The network of a game started anew: no channel, no connection, the
  // sockets to be started again.
  void reset();

  NetClient& client() { return client_; }
  NetServer& server() { return server_; }
  NetworkDialog& dialog() { return dialog_; }
  bool started() const { return started_; }

 private:
  platform::Sockets& sockets_;
  bool started_ = false;
  NetClient client_;
  NetServer server_;
  NetworkDialog dialog_;
};

}  // namespace vantor::net
