// POSIX sockets and their events: what is posted when, and the graceful
// close that never blocks.
#include "platform/posix/sockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace vantor::platform {
namespace {

struct Seen {
  uint32_t message;
  SocketId socket;
  uint32_t event;
  int error;
};

class Recorder final : public SocketListener {
 public:
  void onSocketEvent(uint32_t message, SocketId socket, uint32_t event, int error) override {
    seen.push_back({message, socket, event, error});
    if (onEvent) onEvent(seen.back());
  }
  size_t count(uint32_t event) const {
    size_t n = 0;
    for (const Seen& s : seen) n += s.event == event ? 1 : 0;
    return n;
  }
  std::vector<Seen> seen;
  std::function<void(const Seen&)> onEvent;
};

constexpr uint32_t kAll = kSocketRead | kSocketWrite | kSocketConnect | kSocketClose;

class PosixSocketsTest : public ::testing::Test {
 protected:
  void pump(int rounds = 1) {
    for (int i = 0; i < rounds; ++i) {
      std::vector<Event> events;
      sockets.collect([&](const Event& event) { events.push_back(event); });
      for (const Event& event : events) sockets.deliver(event);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      pump();
    }
    return true;
  }
  // A connected pair: `client` with `clientEvents`, `server` the accepted end.
  void connectPair() {
    listening = sockets.open();
    ASSERT_TRUE(sockets.listen(listening, 0, 3));
    ASSERT_TRUE(sockets.select(listening, &serverEvents, 1025, kSocketAccept));
    client = sockets.open();
    ASSERT_TRUE(sockets.select(client, &clientEvents, 1025, kAll));
    ASSERT_TRUE(sockets.connect(client, 0x7F000001, sockets.localPort(listening)));
    ASSERT_TRUE(pumpUntil([&] { return serverEvents.count(kSocketAccept) > 0; }));
    server = sockets.accept(listening);
    ASSERT_NE(server, kNoSocket);
    ASSERT_TRUE(sockets.select(server, &serverEvents, 1026, kSocketRead | kSocketWrite | kSocketClose));
    ASSERT_TRUE(pumpUntil([&] { return clientEvents.count(kSocketConnect) > 0; }));
  }
  size_t sendAll(SocketId socket, const std::vector<uint8_t>& bytes) {
    SocketResult result;
    return sockets.send(socket, bytes.data(), bytes.size(), result);
  }

  PosixSockets sockets;
  Recorder clientEvents;
  Recorder serverEvents;
  SocketId listening = kNoSocket;
  SocketId client = kNoSocket;
  SocketId server = kNoSocket;
};

TEST_F(PosixSocketsTest, ConnectWriteAndReadEventsCarryTheirMessage) {
  connectPair();
  EXPECT_EQ(clientEvents.seen[0].event, kSocketConnect);
  EXPECT_EQ(clientEvents.seen[0].error, 0);
  EXPECT_EQ(clientEvents.seen[0].message, 1025u);
  ASSERT_TRUE(pumpUntil([&] { return clientEvents.count(kSocketWrite) == 1 && serverEvents.count(kSocketWrite) == 1; }));
  ASSERT_EQ(sendAll(client, {1, 2, 3}), 3u);
  ASSERT_TRUE(pumpUntil([&] { return serverEvents.count(kSocketRead) == 1; }));
  EXPECT_EQ(serverEvents.seen.back().message, 1026u);
  uint8_t got[8];
  SocketResult result;
  EXPECT_EQ(sockets.receive(server, got, sizeof got, true, result), 3u);
  EXPECT_EQ(sockets.receive(server, got, sizeof got, false, result), 3u);
  EXPECT_EQ(got[2], 3);
  EXPECT_EQ(sockets.receive(server, got, sizeof got, false, result), 0u);
  EXPECT_EQ(result, SocketResult::WouldBlock);
}

TEST_F(PosixSocketsTest, ReadIsPostedAgainOnlyAfterProgress) {
  connectPair();
  ASSERT_EQ(sendAll(client, {1, 2, 3}), 3u);
  ASSERT_TRUE(pumpUntil([&] { return serverEvents.count(kSocketRead) == 1; }));
  // The listener only peeks: no new event until more bytes come.
  pump(20);
  EXPECT_EQ(serverEvents.count(kSocketRead), 1u);
  ASSERT_EQ(sendAll(client, {4}), 1u);
  ASSERT_TRUE(pumpUntil([&] { return serverEvents.count(kSocketRead) == 2; }));
  // Taking one byte of four: posted again for the rest.
  uint8_t one;
  SocketResult result;
  ASSERT_EQ(sockets.receive(server, &one, 1, false, result), 1u);
  ASSERT_TRUE(pumpUntil([&] { return serverEvents.count(kSocketRead) == 3; }));
}

TEST_F(PosixSocketsTest, CloseComesAfterTheLastBytesAndOnce) {
  connectPair();
  ASSERT_EQ(sendAll(client, {9, 9}), 2u);
  sockets.closeGracefully(client, false);
  std::vector<uint32_t> order;
  serverEvents.onEvent = [&](const Seen& s) {
    if (s.event == kSocketRead) {
      uint8_t got[4];
      SocketResult result;
      sockets.receive(server, got, sizeof got, false, result);
    }
    if (s.event == kSocketRead || s.event == kSocketClose) order.push_back(s.event);
  };
  ASSERT_TRUE(pumpUntil([&] { return serverEvents.count(kSocketClose) == 1; }));
  pump(10);
  EXPECT_EQ(order, (std::vector<uint32_t>{kSocketRead, kSocketClose}));
  EXPECT_TRUE(clientEvents.count(kSocketClose) == 0) << "a socket closed by its owner reports nothing";
}

TEST_F(PosixSocketsTest, GracefulCloseOfAPeerThatNeverClosesEndsAfterTheGraceTime) {
  connectPair();
  const auto start = std::chrono::steady_clock::now();
  sockets.closeGracefully(server, true);
  // The peer reads its end but keeps its socket open.
  ASSERT_TRUE(pumpUntil([&] { return clientEvents.count(kSocketClose) == 1; }));
  ASSERT_TRUE(pumpUntil([&] { return serverEvents.count(kSocketClose) == 1; }, kGracefulCloseMs + 2000));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kGracefulCloseMs - 50));
  EXPECT_EQ(serverEvents.seen.back().socket, server);
}

TEST_F(PosixSocketsTest, GracefulCloseEndsAsSoonAsThePeerHasClosed) {
  connectPair();
  sockets.closeGracefully(server, true);
  clientEvents.onEvent = [&](const Seen& s) {
    if (s.event == kSocketClose) sockets.closeGracefully(client, false);
  };
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(pumpUntil([&] { return serverEvents.count(kSocketClose) == 1; }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kGracefulCloseMs));
}

TEST_F(PosixSocketsTest, AFailedConnectIsReportedByItsEvent) {
  SocketId probe = sockets.open();
  ASSERT_TRUE(sockets.listen(probe, 0, 1));
  const uint16_t port = sockets.localPort(probe);
  sockets.closeGracefully(probe, false);
  client = sockets.open();
  ASSERT_TRUE(sockets.select(client, &clientEvents, 1025, kAll));
  ASSERT_TRUE(sockets.connect(client, 0x7F000001, port));
  ASSERT_TRUE(pumpUntil([&] { return clientEvents.count(kSocketConnect) == 1; }));
  EXPECT_NE(clientEvents.seen[0].error, 0);
}

TEST_F(PosixSocketsTest, LocalAddressIsNeverALoopbackOtherThan127001) {
  const uint32_t address = sockets.localAddress();
  if ((address >> 24) == 127) {
    EXPECT_EQ(address, 0x7F000001u);
  }
}

}  // namespace
}  // namespace vantor::platform
