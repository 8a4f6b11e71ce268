// The engine's one network client: connects to a channel's relay server,
// learns its player number and who is present, sends data blocks and
// keeps the blocks the others sent, in arrival order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/wire.h"
#include "platform/dialogs.h"
#include "platform/sockets.h"

namespace vantor::net {

class NetClient final : public platform::SocketListener {
 public:
  NetClient(platform::Sockets& sockets, platform::Dialogs& dialogs) : sockets_(sockets), dialogs_(dialogs) {}
  ~NetClient() override;
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  // Starts connecting to `address` ("a.b.c.d") at `port` for a channel of
  // `max` players. Fails when max is 0 or a connection was started before
  // in this run (there is one per run), or when the socket cannot be had.
  bool start(const std::string& address, uint16_t port, uint32_t max);
  // Closes the connection and forgets the run's channel: a client as made
  // (the next run may start one again).
  void reset();
  // Sends a data block; refused after the channel's end was announced.
  bool sendData(const uint8_t* bytes, size_t size);

  bool started() const { return !presence_.empty(); }
  bool connected() const { return connected_; }
  uint32_t ownNumber() const { return ownNumber_; }
  uint32_t maxPlayers() const { return max_; }
  // Whether player `number` (0 to max) is present.
  bool present(uint32_t number) const { return number < presence_.size() && presence_[number] != 0; }
  bool hasData() const { return !dataQueue_.empty(); }
  // The oldest received data block, removed; nullopt when none waits.
  std::optional<Bytes> takeData();
  size_t waitingBlocks() const { return dataQueue_.size(); }
  bool endRequested() const { return endRequested_; }
  const uint8_t* endAddress() const { return endAddress_; }

  void onSocketEvent(uint32_t message, platform::SocketId socket, uint32_t event, int error) override;

 private:
  void send(const Bytes& payload);
  void flushQueue();
  void acknowledgeEnd();
  void handle(const Bytes& payload);
  void closeConnection();

  platform::Sockets& sockets_;
  platform::Dialogs& dialogs_;
  Connection connection_;
  bool connected_ = false;
  std::vector<uint8_t> presence_;
  uint32_t ownNumber_ = 0;
  bool endRequested_ = false;
  bool ackSending_ = false;
  bool ackSent_ = false;
  uint8_t endAddress_[4] = {};
  std::deque<Bytes> dataQueue_;
  std::string address_;
  uint16_t port_ = 0;
  uint32_t max_ = 0;
};

// "a.b.c.d" as a 32-bit address (a << 24 | ...); nullopt unless it is four
// decimal numbers of 0 to 255 separated by dots.
std::optional<uint32_t> parseDottedQuad(const std::string& text);

}  // namespace vantor::net
