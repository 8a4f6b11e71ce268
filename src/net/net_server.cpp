/*
 * Runs a channel's relay from socket events: each socket is registered under kSocketMessage plus
 * its slot index, so an event's message number leads straight back to its slot. create puts the
 * listening socket in slot 0, accept gives a newcomer the lowest free slot, and that index is the
 * player's number. Data read from one player is framed once and queued for the others through
 * sendTo, which also flushes at once. A player's slot is freed by closed or stop, and its number
 * is not given again before that.
 */
#include "net/net_server.h"

namespace vantor::net {
namespace {

constexpr int kBacklog = 3;

}  // namespace

NetServer::~NetServer() { stop(); }

bool NetServer::create(uint16_t port, uint32_t max) {
  if (running_ || max == 0) return false;
  // One more than max, so that a player's number is its index: max 4 gives slots 0 to 4.
  slots_.assign(static_cast<size_t>(max) + 1, Slot{});
  max_ = max;
  slotsUsed_ = 1;
  newest_ = 0;
  if (!sockets_.startup()) return false;
  const platform::SocketId listening = sockets_.open();
  if (listening == platform::kNoSocket) return false;
  if (!sockets_.listen(listening, port, kBacklog) ||
      !sockets_.select(listening, this, kSocketMessage, platform::kSocketAccept)) {
    sockets_.closeGracefully(listening, false);
    slots_.clear();
    return false;
  }
  slots_[0].connection.socket = listening;
  port_ = sockets_.localPort(listening);
  running_ = true;
  return true;
}

void NetServer::stop() {
  if (!running_) return;
  for (Slot& slot : slots_) {
    if (slot.taken()) sockets_.closeGracefully(slot.connection.socket, false);
  }
  std::vector<Slot>().swap(slots_);
  running_ = false;
  max_ = 0;
  slotsUsed_ = 0;
}

bool NetServer::dropPlayer(uint32_t number) {
  if (!running_ || number > max_) return false;
  Slot& slot = slots_[number];
  if (!slot.taken() || slot.closing) return false;
  // From here sendTo and read skip the slot, yet taken() still holds, so accept cannot give the
  // number to a newcomer before the close event.
  slot.closing = true;
  // The close event that ends the graceful close frees the slot (slot 0:
  // the listening socket just goes).
  sockets_.closeGracefully(slot.connection.socket, number != 0);
  if (number == 0) slot.connection.socket = platform::kNoSocket;
  return true;
}

uint32_t NetServer::playersConnected() const {
  uint32_t count = 0;
  for (size_t i = 1; i < slots_.size(); ++i) count += slots_[i].taken() ? 1 : 0;
  return count;
}

size_t NetServer::queuedBytes() const {
  size_t total = 0;
  for (const Slot& slot : slots_) total += slot.connection.queuedBytes;
  return total;
}

// Player 3 arriving gives the bytes 1, 0, 0, 0, 3, 1; the last one is 0 when it leaves.
Bytes NetServer::presencePayload(uint32_t number, bool present) {
  Bytes payload{static_cast<uint8_t>(Kind::Presence)};
  putBigEndian32(payload, number);
  payload.push_back(present ? 1 : 0);
  return payload;
}

void NetServer::onSocketEvent(uint32_t message, platform::SocketId socket, uint32_t event, int) {
  // A number below kSocketMessage would wrap in the subtraction; 1027 gives slot 2.
  if (!running_ || message < kSocketMessage) return;
  const uint32_t slot = message - kSocketMessage;
  // Slots are used again, so the socket must match too: an event of a slot's earlier socket is
  // ignored.
  if (slot >= slots_.size() || slots_[slot].connection.socket != socket) return;
  switch (event) {
    case platform::kSocketAccept:
      if (slot == 0) accept();
      break;
    case platform::kSocketRead:
      if (slot > 0) read(slot);
      break;
    case platform::kSocketWrite:
      if (slot > 0 && !slots_[slot].closing) {
        size_t completed = 0;
        flush(sockets_, slots_[slot].connection, completed);
      }
      break;
    case platform::kSocketClose:
      if (slot > 0) closed(slot);
      break;
    default:
      break;
  }
}

void NetServer::accept() {
  const platform::SocketId socket = sockets_.accept(slots_[0].connection.socket);
  if (socket == platform::kNoSocket) return;
  uint32_t k = 1;
  while (k <= max_ && slots_[k].taken()) ++k;
  if (k > max_) {
    // A connection beyond the maximum is accepted and closed at once.
    sockets_.closeGracefully(socket, false);
    return;
  }
  const uint32_t events = platform::kSocketRead | platform::kSocketWrite | platform::kSocketClose;
  if (!sockets_.select(socket, this, kSocketMessage + k, events)) {
    sockets_.closeGracefully(socket, false);
    return;
  }
  Slot& slot = slots_[k];
  slot = Slot{};
  slot.connection.socket = socket;
  newest_ = k;
  // One past the highest slot taken since create; it does not shrink when players leave, so loops
  // up to it also meet free slots.
  if (slotsUsed_ < k + 1) slotsUsed_ = k + 1;
  // The newcomer hears of player 0 and the players present, then its own number; only then do the
  // others hear of it.
  for (uint32_t h = 0; h < slotsUsed_; ++h) {
    if (h == k || (h > 0 && !slots_[h].taken())) continue;
    sendTo(k, presencePayload(h, true));
  }
  Bytes number{static_cast<uint8_t>(Kind::Number)};
  putBigEndian32(number, k);
  sendTo(k, number);
  tellOthers(k, true);
}

void NetServer::sendTo(uint32_t slot, const std::shared_ptr<const Bytes>& message) {
  Slot& target = slots_[slot];
  if (!target.taken() || target.closing) return;
  // The 7 header bytes count too: with 4,194,300 bytes waiting, a 13-byte presence message passes
  // the limit of 4,194,304 and the player is dropped.
  if (target.connection.queuedBytes + message->size() > kMaxQueuedPerPlayer) {
    // It reads nothing: what waits for it goes now, the slot at its close event.
    dropPlayer(slot);
    target.connection.sendQueue.clear();
    target.connection.queuedBytes = 0;
    return;
  }
  target.connection.queuedBytes += message->size();
  target.connection.sendQueue.push_back(message);
  size_t completed = 0;
  flush(sockets_, target.connection, completed);  // a broken one ends at its close event
}

void NetServer::tellOthers(uint32_t slot, bool present) {
  auto message = framed(presencePayload(slot, present));
  for (uint32_t i = 1; i < slotsUsed_; ++i) {
    if (i != slot) sendTo(i, message);
  }
}

void NetServer::read(uint32_t slot) {
  Connection& connection = slots_[slot].connection;
  if (slots_[slot].closing) return;
  const ReceiveOutcome outcome = receiveStep(sockets_, connection);
  if (outcome != ReceiveOutcome::Waiting) {
    closed(slot);
    return;
  }
  if (connection.received.empty()) return;
  Bytes payload = std::move(connection.received.front());
  connection.received.pop_front();
  if (!longEnoughForKind(payload)) {
    closed(slot);
    return;
  }
  switch (static_cast<Kind>(payload[0])) {
    case Kind::Data: {
      // Relayed with its kind byte as it came; the queues share this one copy.
      auto message = framed(payload);
      for (uint32_t i = 1; i < slotsUsed_; ++i) {
        if (i != slot) sendTo(i, message);
      }
      break;
    }
    case Kind::EndAck: {
      slots_[slot].acked = true;
      bool all = true;
      for (uint32_t i = 1; i <= max_; ++i) {
        if (slots_[i].taken() && !slots_[i].acked) all = false;
      }
      // stop frees slots_, so `connection` dangles from here on and must not be used again.
      if (all) stop();
      break;
    }
    default:
      break;  // other kinds are not for the server
  }
}

void NetServer::closed(uint32_t slot) {
  Slot& ending = slots_[slot];
  // A dropped slot's socket is gone by the time its close event comes.
  if (!ending.closing) sockets_.closeGracefully(ending.connection.socket, false);
  // Freed before the others are told; the next accept may give this number again.
  ending = Slot{};
  tellOthers(slot, false);
}

}  // namespace vantor::net
