/*
 * Builds framed messages and moves them through a socket in pieces, keeping the progress in the
 * Connection so that either direction can stop anywhere and go on at the next event. flush works
 * from the head of sendQueue, with sendOffset marking what has gone out. receiveStep alternates
 * between awaiting a header and filling `message`, and each complete payload ends up in `received`
 * for the caller to take.
 */
#include "net/wire.h"

#include <algorithm>

namespace vantor::net {

void putBigEndian32(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

uint32_t bigEndian32(const uint8_t* bytes) {
  // Each byte is widened before its shift: as a plain int, a first byte of 128 or more would not
  // fit when shifted by 24.
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// A 5-byte payload gives 12 bytes: 0, 7, 1, 0, 0, 0, 5, then the payload.
std::shared_ptr<const Bytes> frame(const uint8_t* payload, size_t size) {
  auto message = std::make_shared<Bytes>();
  message->reserve(kHeaderLength + size);
  message->push_back(0);
  message->push_back(static_cast<uint8_t>(kHeaderLength));
  message->push_back(1);
  putBigEndian32(*message, static_cast<uint32_t>(size));
  message->insert(message->end(), payload, payload + size);
  return message;
}

Bytes payloadOf(Kind kind, const uint8_t* bytes, size_t size) {
  Bytes payload;
  payload.reserve(size + 1);
  payload.push_back(static_cast<uint8_t>(kind));
  if (size > 0) payload.insert(payload.end(), bytes, bytes + size);
  return payload;
}

// The minimums include the kind byte: a Number is 1 + 4, a Presence 1 + 4 + 1. Longer payloads
// pass.
bool longEnoughForKind(const Bytes& payload) {
  if (payload.empty()) return false;
  switch (static_cast<Kind>(payload[0])) {
    case Kind::Number: return payload.size() >= 5;
    case Kind::Presence: return payload.size() >= 6;
    case Kind::End: return payload.size() >= 9;
    default: return true;
  }
}

void Connection::reset() {
  socket = platform::kNoSocket;
  sendQueue.clear();
  sendOffset = 0;
  chunk = 0;
  freshHead = true;
  queuedBytes = 0;
  awaitingHeader = true;
  // The swap gives up the buffer itself, where clear would keep its capacity.
  Bytes().swap(message);
  fill = 0;
  received.clear();
}

FlushOutcome flush(platform::Sockets& sockets, Connection& connection, size_t& completed) {
  completed = 0;
  while (!connection.sendQueue.empty()) {
    const Bytes& head = *connection.sendQueue.front();
    if (connection.freshHead) connection.chunk = head.size();
    platform::SocketResult result = platform::SocketResult::Ok;
    const size_t length = std::min(connection.chunk, head.size() - connection.sendOffset);
    const size_t sent = sockets.send(connection.socket, head.data() + connection.sendOffset, length, result);
    if (result == platform::SocketResult::WouldBlock) return FlushOutcome::Blocked;
    if (result == platform::SocketResult::NoBuffers) {
      connection.freshHead = false;
      // 1000 becomes 501, then 251; the added 1 keeps the chunk from reaching 0. Once a piece has
      // gone out, the chunk is the whole rest again, here 749.
      connection.chunk = connection.chunk / 2 + 1;
      continue;
    }
    if (result == platform::SocketResult::Failed) return FlushOutcome::Broken;
    connection.sendOffset += sent;
    // Held at 0, since an unsigned count would wrap if more went out than was counted.
    connection.queuedBytes -= std::min(connection.queuedBytes, sent);
    if (connection.sendOffset >= head.size()) {
      // This may free the message `head` refers to, so `head` is not read after it.
      connection.sendQueue.pop_front();
      connection.sendOffset = 0;
      connection.freshHead = true;
      ++completed;
    } else {
      connection.freshHead = false;
      connection.chunk = head.size() - connection.sendOffset;
    }
  }
  return FlushOutcome::Emptied;
}

ReceiveOutcome receiveStep(platform::Sockets& sockets, Connection& connection) {
  platform::SocketResult result = platform::SocketResult::Ok;
  if (connection.awaitingHeader) {
    // Only the header's bytes matter: its length field says 7 or the peer is ended.
    uint8_t peek[kHeaderLength];
    // Peeking leaves the bytes in the socket, so a partial header needs no state here and is
    // looked at again next time.
    const size_t got = sockets.receive(connection.socket, peek, sizeof peek, true, result);
    if (result == platform::SocketResult::Failed) return ReceiveOutcome::Broken;
    if (got < 2) return ReceiveOutcome::Waiting;
    const uint16_t headerLength = static_cast<uint16_t>(peek[0] << 8 | peek[1]);
    if (headerLength != kHeaderLength) return ReceiveOutcome::Hostile;
    if (got < kHeaderLength) return ReceiveOutcome::Waiting;
    const uint32_t length = bigEndian32(peek + 3);
    // Checked before the buffer is sized, so an announced length cannot claim more than
    // kMaxPayload; a length of 0 would lack even the kind byte.
    if (length == 0 || length > kMaxPayload) return ReceiveOutcome::Hostile;
    uint8_t header[kHeaderLength];
    sockets.receive(connection.socket, header, sizeof header, false, result);
    connection.message.assign(length, 0);
    connection.fill = 0;
    connection.awaitingHeader = false;
  }
  // At least 1, since a finished message goes back to awaiting a header. With 4 of 10 bytes there,
  // the next step asks for 6 at offset 4.
  const size_t want = connection.message.size() - connection.fill;
  const size_t got = sockets.receive(connection.socket, connection.message.data() + connection.fill, want, false, result);
  if (result == platform::SocketResult::Failed) return ReceiveOutcome::Broken;
  connection.fill += got;
  if (connection.fill == connection.message.size()) {
    connection.received.push_back(std::move(connection.message));
    connection.message = Bytes();
    connection.fill = 0;
    connection.awaitingHeader = true;
  }
  return ReceiveOutcome::Waiting;
}

}  // namespace vantor::net
