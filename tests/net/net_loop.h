// What the network tests share: real sockets on loopback, a pump that
// collects and delivers their events as the engine's does, message boxes
// that are only counted, and a raw peer that writes exactly the bytes a
// test gives it.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/network.h"
#include "platform/posix/sockets.h"

namespace vantor::net::testing {

class CountingDialogs final : public platform::Dialogs {
 public:
  platform::BoxAnswer messageBox(const std::string& text, const std::optional<std::string>&,
                                 platform::BoxButtons) override {
    boxes.push_back(text);
    return platform::BoxAnswer::Ok;
  }
  std::vector<std::string> boxes;
};

// One engine's worth of sockets and their pump.
class Loop {
 public:
  platform::PosixSockets sockets;
  CountingDialogs dialogs;

  // One look at every socket, then every event it posted delivered; false
  // when there was none.
  bool pumpOnce() {
    events_.clear();
    sockets.collect([this](const platform::Event& event) { events_.push_back(event); });
    for (const platform::Event& event : events_) sockets.deliver(event);
    return !events_.empty();
  }
  // Pumps until `done` holds or `ms` pass; true when it held. Rests a
  // little after a round without events.
  bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (!pumpOnce()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
  }

 private:
  std::vector<platform::Event> events_;
};

inline Bytes header(uint16_t headerLength, uint32_t payloadLength) {
  Bytes out{static_cast<uint8_t>(headerLength >> 8), static_cast<uint8_t>(headerLength), 1};
  putBigEndian32(out, payloadLength);
  return out;
}

inline Bytes message(const Bytes& payload) {
  Bytes out = header(kHeaderLength, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A blocking socket driven byte by byte by the test.
class RawPeer {
 public:
  RawPeer() = default;
  explicit RawPeer(int fd) : fd_(fd) {}
  ~RawPeer() { close(); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;
  RawPeer& operator=(RawPeer&& other) noexcept {
    close();
    fd_ = other.fd_;
    ended_ = other.ended_;
    other.fd_ = -1;
    return *this;
  }

  bool connect(uint16_t port) {
    if (fd_ < 0) fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0;
  }
  // Before connecting: a small receive window, so that little of what is
  // sent to a peer that reads nothing waits in the system.
  void shrinkReceiveBuffer(int bytes) {
    if (fd_ < 0) fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }
  bool write(const Bytes& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Whatever arrives within `ms`; stops early at the peer's end.
  Bytes readFor(int ms) {
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 5) <= 0) continue;
      uint8_t buffer[4096];
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        ended_ = true;
        break;
      }
      out.insert(out.end(), buffer, buffer + got);
    }
    return out;
  }
  // True once the other side has closed (reads and drops what comes first).
  bool endedWithin(int ms) {
    readFor(ms);
    return ended_;
  }
  // Closes with a reset instead of an orderly end.
  void reset() {
    linger hard{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close();
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool ended_ = false;
};

// A listening socket the test accepts from itself (to play a server).
class RawListener {
 public:
  RawListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in);
    ::listen(fd_, 4);
    socklen_t length = sizeof in;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &length);
    port_ = ntohs(in.sin_port);
  }
  ~RawListener() { ::close(fd_); }
  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;
  uint16_t port() const { return port_; }
  // Waits up to `ms` for a connection, pumping `loop` meanwhile.
  int accept(Loop& loop, int ms = 3000) {
    int got = -1;
    loop.pumpUntil([&] {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) got = ::accept(fd_, nullptr, nullptr);
      return got >= 0;
    }, ms);
    return got;
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A channel created by one engine and joined by another (player 2): the
// fixture of the channel and hostile-peer tests.
class CreatedChannel : public ::testing::Test {
 protected:
  explicit CreatedChannel(uint32_t max) : max_(max) {}
  void SetUp() override {
    creator.localAddress();
    ASSERT_TRUE(creator.createChannel(0, max_));
    ASSERT_TRUE(loop.pumpUntil([&] { return creator.client().ownNumber() == 1; }));
    ASSERT_TRUE(joiner.start("127.0.0.1", creator.server().port(), max_));
    ASSERT_TRUE(loop.pumpUntil([&] { return joiner.ownNumber() == 2 && creator.client().present(2); }));
  }

  Loop loop;
  Network creator{loop.sockets, loop.dialogs};
  NetClient joiner{loop.sockets, loop.dialogs};

 private:
  uint32_t max_;
};

// A client of ours connected to a server the test plays byte by byte.
struct ServedClient {
  Loop loop;
  RawListener server;
  NetClient client{loop.sockets, loop.dialogs};
  RawPeer peer;

  // Starts the client for `max` players and waits until it is connected.
  bool connect(uint32_t max) {
    if (!client.start("127.0.0.1", server.port(), max)) return false;
    peer = RawPeer(server.accept(loop));
    return peer.fd() >= 0 && loop.pumpUntil([&] { return client.connected(); });
  }
};

inline Bytes numberPayload(uint32_t number) {
  Bytes payload{static_cast<uint8_t>(Kind::Number)};
  putBigEndian32(payload, number);
  return payload;
}

// Splits a byte stream into the payloads of its messages (headers assumed honest).
inline std::vector<Bytes> payloads(const Bytes& stream) {
  std::vector<Bytes> out;
  size_t at = 0;
  while (at + kHeaderLength <= stream.size()) {
    const uint32_t length = bigEndian32(stream.data() + at + 3);
    if (at + kHeaderLength + length > stream.size()) break;
    out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + kHeaderLength),
                     stream.begin() + static_cast<std::ptrdiff_t>(at + kHeaderLength + length));
    at += kHeaderLength + length;
  }
  return out;
}

}  // namespace vantor::net::testing
