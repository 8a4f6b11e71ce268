/*
 * Holds one end of a channel over a single socket: outgoing payloads are framed and queued,
 * incoming ones update player presence or wait as data blocks. start() opens the socket, and from
 * then on onSocketEvent() drives the link: a successful connect lets the queue flow, and a read
 * hands at most one payload to handle(). When the other side announces the end, new data is
 * refused and one acknowledgement goes out once the queue has drained. After a start(), even a
 * failed one, reset() must come before the next.
 */
#include "net/net_client.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace vantor::net {
namespace {

constexpr const char* kConnectError = "ConnectError";

}  // namespace

std::optional<uint32_t> parseDottedQuad(const std::string& text) {
  uint32_t address = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    uint32_t value = 0;
    size_t digits = 0;
    // Four digits at most keep value from overflowing; a fifth is then found where a dot or the
    // end must be, so "00001.0.0.1" is rejected.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
      value = value * 10 + static_cast<uint32_t>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    address = address << 8 | value;
  }
  if (at != text.size()) return std::nullopt;
  return address;
}

NetClient::~NetClient() {
  if (connection_.socket != platform::kNoSocket) sockets_.closeGracefully(connection_.socket, false);
}

bool NetClient::start(const std::string& address, uint16_t port, uint32_t max) {
  // A presence table that is not empty marks the client as started.
  if (max == 0 || !presence_.empty()) return false;
  // Player numbers index the table directly, so a max of 4 needs five entries, 0 to 4.
  presence_.assign(static_cast<size_t>(max) + 1, 0);
  ownNumber_ = 0;
  address_ = address;
  port_ = port;
  max_ = max;
  if (!sockets_.startup()) return false;
  const auto target = parseDottedQuad(address);
  if (!target) return false;
  const platform::SocketId socket = sockets_.open();
  if (socket == platform::kNoSocket) return false;
  const uint32_t events = platform::kSocketRead | platform::kSocketWrite | platform::kSocketConnect |
                          platform::kSocketClose;
  if (!sockets_.select(socket, this, kSocketMessage, events) || !sockets_.connect(socket, *target, port)) {
    sockets_.closeGracefully(socket, false);
    return false;
  }
  // Only now does the connection own the socket; on the failures above it was closed locally or
  // never opened.
  connection_.reset();
  connection_.socket = socket;
  return true;
}

// True means queued, not delivered: blocks given before the connect succeeds wait for the flush
// that follows it.
bool NetClient::sendData(const uint8_t* bytes, size_t size) {
  if (endRequested_ || connection_.socket == platform::kNoSocket) return false;
  send(payloadOf(Kind::Data, bytes, size));
  return true;
}

std::optional<Bytes> NetClient::takeData() {
  if (dataQueue_.empty()) return std::nullopt;
  Bytes block = std::move(dataQueue_.front());
  dataQueue_.pop_front();
  return block;
}

void NetClient::send(const Bytes& payload) {
  auto message = framed(payload);
  connection_.queuedBytes += message->size();
  connection_.sendQueue.push_back(std::move(message));
  flushQueue();
}

void NetClient::flushQueue() {
  if (connection_.socket == platform::kNoSocket || !connected_) return;
  size_t completed = 0;
  const FlushOutcome outcome = flush(sockets_, connection_, completed);
  if (outcome == FlushOutcome::Broken) return;  // its Close event follows
  if (outcome == FlushOutcome::Emptied && completed > 0) acknowledgeEnd();
}

void NetClient::acknowledgeEnd() {
  // One acknowledgement per end of the channel, however often the queue empties.
  if (!endRequested_ || ackSending_ || ackSent_) return;
  // Both flags are set before send(), because its flush can empty the queue and come back into
  // this method.
  ackSending_ = true;
  ackSent_ = true;
  const uint8_t kind = static_cast<uint8_t>(Kind::EndAck);
  send(Bytes{kind});
  ackSending_ = false;
}

void NetClient::onSocketEvent(uint32_t, platform::SocketId socket, uint32_t event, int error) {
  // Events for a socket already closed or replaced must not touch the current connection.
  if (socket != connection_.socket) return;
  switch (event) {
    case platform::kSocketConnect:
      if (error != 0) {
        dialogs_.messageBox(kConnectError, std::nullopt, platform::BoxButtons::Ok);
        closeConnection();
        return;
      }
      connected_ = true;
      flushQueue();
      break;
    case platform::kSocketWrite:
      flushQueue();
      break;
    case platform::kSocketRead: {
      const ReceiveOutcome outcome = receiveStep(sockets_, connection_);
      if (outcome != ReceiveOutcome::Waiting) {
        closeConnection();
        return;
      }
      if (connection_.received.empty()) return;
      Bytes payload = std::move(connection_.received.front());
      connection_.received.pop_front();
      // handle() reads fixed offsets without checking the size, so a short payload has to end the
      // connection here.
      if (!longEnoughForKind(payload)) {
        closeConnection();
        return;
      }
      handle(payload);
      break;
    }
    case platform::kSocketClose:
      closeConnection();
      break;
    default:
      break;
  }
}

void NetClient::handle(const Bytes& payload) {
  switch (static_cast<Kind>(payload[0])) {
    case Kind::Number: {
      const uint32_t number = bigEndian32(payload.data() + 1);
      if (number >= presence_.size()) return;
      ownNumber_ = number;
      presence_[number] = 1;
      break;
    }
    case Kind::Presence: {
      const uint32_t number = bigEndian32(payload.data() + 1);
      if (number >= presence_.size()) return;
      presence_[number] = payload[5] == 1 ? 1 : 0;
      break;
    }
    case Kind::Data:
      dataQueue_.emplace_back(payload.begin() + 1, payload.end());
      break;
    case Kind::End:
      std::copy(payload.begin() + 5, payload.begin() + 9, endAddress_);
      endRequested_ = true;
      // With messages still queued, the acknowledgement is left to the flush that empties the
      // queue.
      if (connection_.sendQueue.empty()) acknowledgeEnd();
      break;
    default:
      break;
  }
}

void NetClient::reset() {
  closeConnection();
  presence_.clear();
  ownNumber_ = 0;
  endRequested_ = false;
  ackSending_ = false;
  ackSent_ = false;
  std::fill(std::begin(endAddress_), std::end(endAddress_), 0);
  address_.clear();
  port_ = 0;
  max_ = 0;
}

// Blocks not yet taken are lost and everyone becomes absent, but the table keeps its size, so
// start() still refuses until reset().
void NetClient::closeConnection() {
  if (connection_.socket != platform::kNoSocket) sockets_.closeGracefully(connection_.socket, false);
  connection_.reset();
  dataQueue_.clear();
  std::fill(presence_.begin(), presence_.end(), 0);
  connected_ = false;
}

}  // namespace vantor::net
