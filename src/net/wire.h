// The wire protocol: every message is a 7-byte header (header length 7
// and a 1, big-endian 16-bit; payload length, big-endian 32-bit) followed
// by its payload, whose first byte is the kind. A `Connection` is what a
// client and each server slot keep of one socket: the queue of framed
// messages to send and the state of the message being received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/sockets.h"

namespace vantor::net {

using Bytes = std::vector<uint8_t>;

inline constexpr uint16_t kHeaderLength = 7;
// The largest payload a peer may announce; a longer one ends that connection.
inline constexpr uint32_t kMaxPayload = 1024 * 1024;
// The most a relay keeps waiting for one player: a player that reads
// nothing while the others send loses its connection instead.
inline constexpr size_t kMaxQueuedPerPlayer = 4 * kMaxPayload;
// The first message number of the sockets; a server slot k uses kSocketMessage + k.
inline constexpr uint32_t kSocketMessage = 1025;

enum class Kind : uint8_t { Number = 0, Presence = 1, Data = 2, End = 3, EndAck = 4 };

// The whole message: header and payload.
std::shared_ptr<const Bytes> frame(const uint8_t* payload, size_t size);
inline std::shared_ptr<const Bytes> framed(const Bytes& payload) { return frame(payload.data(), payload.size()); }
// The payload of a message of `kind` followed by `size` bytes.
Bytes payloadOf(Kind kind, const uint8_t* bytes, size_t size);
void putBigEndian32(Bytes& out, uint32_t value);
uint32_t bigEndian32(const uint8_t* bytes);

// Whether a payload is long enough for its kind (unknown kinds: any length).
bool longEnoughForKind(const Bytes& payload);

enum class ReceiveOutcome : uint8_t {
  Waiting,   // nothing complete yet (or a step was taken)
  Hostile,   // a header no honest peer sends: the connection must end
  Broken,    // the socket failed
};

struct Connection {
  platform::SocketId socket = platform::kNoSocket;
  // Sending: framed messages, shared when one is relayed to many.
  std::deque<std::shared_ptr<const Bytes>> sendQueue;
  size_t sendOffset = 0;
  size_t chunk = 0;
  bool freshHead = true;
  size_t queuedBytes = 0;  // bytes of sendQueue not yet sent
  // Receiving.
  bool awaitingHeader = true;
  Bytes message;
  size_t fill = 0;
  std::deque<Bytes> received;

  // Frees every buffer and queue, keeping nothing of the socket.
  void reset();
};

enum class FlushOutcome : uint8_t { Blocked, Emptied, Broken };

// Sends what the queue holds, message by message, until it is empty or the
// socket would block. On NoBuffers the chunk is halved (chunk / 2 + 1) and
// tried again. Emptied also when the queue was empty already; `completed`
// counts the messages that went out whole.
FlushOutcome flush(platform::Sockets& sockets, Connection& connection, size_t& completed);

// One receive step on a read event: the header when all 7 bytes are there
// (looked at first, and checked: header length 7, a payload of 1 to
// kMaxPayload bytes), then as much of the payload as has arrived. A
// complete payload is appended to `received`.
ReceiveOutcome receiveStep(platform::Sockets& sockets, Connection& connection);

}  // namespace vantor::net
