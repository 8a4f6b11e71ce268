/*
 * Opens a channel by starting the relay server first and then connecting this engine's own client
 * to it, so the host plays through an ordinary connection.
 */
#include "net/network.h"

namespace vantor::net {

std::array<uint8_t, 4> Network::localAddress() {
  if (!started_) started_ = sockets_.startup();
  const uint32_t address = sockets_.localAddress();
  return {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
          static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
}

void Network::reset() {
  client_.reset();
  server_.stop();
  started_ = false;
}

bool Network::createChannel(uint16_t port, uint32_t max) {
  if (!started_ || server_.running() || client_.connected()) return false;
  if (!server_.create(port, max)) return false;
  const std::string own = platform::dottedAddress(localAddress());
  // The server's port is the one it got, even when 0 was asked for.
  if (!client_.start(own, server_.port(), max)) {
    server_.stop();
    return false;
  }
  return true;
}

}  // namespace vantor::net
