// The relay server of a channel this engine created: slot 0 is the
// listening socket (player 0, always present), slots 1 to max the players'
// connections. It tells each player its number and who comes and goes,
// and relays every data block to every other player.
#pragma once

#include <cstdint>
#include <vector>

#include "net/wire.h"
#include "platform/sockets.h"

namespace vantor::net {

class NetServer final : public platform::SocketListener {
 public:
  explicit NetServer(platform::Sockets& sockets) : sockets_(sockets) {}
  ~NetServer() override;
  NetServer(const NetServer&) = delete;
  NetServer& operator=(const NetServer&) = delete;

  // Listens on every local address at `port` (0: a free one, see port())
  // for up to `max` players. Fails while a server is running.
  bool create(uint16_t port, uint32_t max);
  // Closes every connection and the listening socket; frees everything.
  void stop();
  // Ends player n's connection (0: stops listening). The slot stays taken,
  // skipped by the relays, until the connection's close completes.
  bool dropPlayer(uint32_t number);

  bool running() const { return running_; }
  uint16_t port() const { return port_; }
  // Slots taken by a connection (1 to max), and the bytes waiting to be
  // sent to all of them.
  uint32_t playersConnected() const;
  size_t queuedBytes() const;

  void onSocketEvent(uint32_t message, platform::SocketId socket, uint32_t event, int error) override;

 private:
  struct Slot {
    Connection connection;
    bool acked = false;
    bool closing = false;  // being closed: nothing more is sent to it
    bool taken() const { return connection.socket != platform::kNoSocket; }
  };

  void accept();
  void read(uint32_t slot);
  // The connection ended (or must end now): the slot is freed, the others are told.
  void closed(uint32_t slot);
  // Queues a message for a player; one that would have more than
  // kMaxQueuedPerPlayer waiting is dropped instead.
  void sendTo(uint32_t slot, const std::shared_ptr<const Bytes>& message);
  void sendTo(uint32_t slot, const Bytes& payload) { sendTo(slot, framed(payload)); }
  void tellOthers(uint32_t slot, bool present);
  static Bytes presencePayload(uint32_t number, bool present);

  platform::Sockets& sockets_;
  std::vector<Slot> slots_;
  uint32_t max_ = 0;
  uint32_t slotsUsed_ = 0;
  uint32_t newest_ = 0;
  uint16_t port_ = 0;
  bool running_ = false;
};

}  // namespace vantor::net
