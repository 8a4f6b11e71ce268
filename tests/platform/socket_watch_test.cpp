// Watching sockets while the main thread blocks elsewhere: bytes from a
// peer call the wake at once, a watch with nothing ready ends when asked,
// and bytes already taken in never make the watcher call again and again.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <thread>
#include <vector>

#include "platform/posix/sockets.h"

namespace vantor::platform {
namespace {

class Counter final : public SocketListener {
 public:
  void onSocketEvent(uint32_t, SocketId, uint32_t event, int) override { seen |= event; }
  uint32_t seen = 0;
};

// Counts wakes from the watcher's thread.
class Wakes {
 public:
  std::function<void()> callback() {
    return [this] {
      std::lock_guard<std::mutex> hold(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  bool waitFor(int n, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, limit, [&] { return count_ >= n; });
  }
  int count() {
    std::lock_guard<std::mutex> hold(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

class SocketWatchTest : public ::testing::Test {
 protected:
  void pump() {
    std::vector<Event> events;
    sockets.collect([&](const Event& event) { events.push_back(event); });
    for (const Event& event : events) sockets.deliver(event);
  }
  bool pumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void SetUp() override {
    listening = sockets.open();
    ASSERT_TRUE(sockets.listen(listening, 0, 3));
    ASSERT_TRUE(sockets.select(listening, &serverEvents, 1025, kSocketAccept));
    client = sockets.open();
    ASSERT_TRUE(sockets.select(client, &clientEvents, 1025, kSocketRead | kSocketWrite | kSocketConnect | kSocketClose));
    ASSERT_TRUE(sockets.connect(client, 0x7F000001, sockets.localPort(listening)));
    ASSERT_TRUE(pumpUntil([&] { return (serverEvents.seen & kSocketAccept) != 0; }));
    server = sockets.accept(listening);
    ASSERT_NE(server, kNoSocket);
    ASSERT_TRUE(sockets.select(server, &serverEvents, 1026, kSocketRead | kSocketClose));
    ASSERT_TRUE(pumpUntil([&] { return (clientEvents.seen & kSocketConnect) != 0; }));
    pump();
  }
  void sendFromClient(size_t size) {
    std::vector<uint8_t> bytes(size, 0x5A);
    SocketResult result;
    ASSERT_EQ(sockets.send(client, bytes.data(), bytes.size(), result), size);
  }

  PosixSockets sockets;
  Counter serverEvents;
  Counter clientEvents;
  SocketId listening = kNoSocket;
  SocketId client = kNoSocket;
  SocketId server = kNoSocket;
};

TEST_F(SocketWatchTest, BytesFromThePeerWakeTheWatch) {
  Wakes wakes;
  sendFromClient(10);  // gathered, not yet written: collect writes it
  ASSERT_TRUE(sockets.watch(wakes.callback()));
  EXPECT_TRUE(wakes.waitFor(1, std::chrono::seconds(5))) << "gathered output to write wakes it too";
  sockets.unwatch();
  serverEvents.seen = 0;
  pump();  // writes the ten bytes
  ASSERT_TRUE(pumpUntil([&] { return (serverEvents.seen & kSocketRead) != 0; }));

  // Nothing to read, nothing to write: the watch waits until it is ended.
  SocketResult result;
  uint8_t sink[64];
  while (sockets.receive(server, sink, sizeof sink, false, result) > 0) {
  }
  pump();
  Wakes idle;
  ASSERT_TRUE(sockets.watch(idle.callback()));
  EXPECT_FALSE(idle.waitFor(1, std::chrono::milliseconds(50)));
  sockets.unwatch();
  EXPECT_EQ(idle.count(), 0);

  // The peer's bytes arriving while it watches end it (a send this large
  // is written at once).
  Wakes arrived;
  ASSERT_TRUE(sockets.watch(arrived.callback()));
  sendFromClient(PosixSockets::kOutputFlushAt);
  EXPECT_TRUE(arrived.waitFor(1, std::chrono::seconds(5)));
  sockets.unwatch();
  EXPECT_EQ(arrived.count(), 1) << "one wake a watch";
}

TEST_F(SocketWatchTest, BytesAlreadyTakenInDoNotWakeAgain) {
  // A full input buffer that the listener does not read: the system has
  // more, but collect would take none of it, so the watch must not fire.
  const size_t total = PosixSockets::kInputBuffer * 3;
  for (size_t sent = 0; sent < total; sent += PosixSockets::kOutputFlushAt) {
    sendFromClient(PosixSockets::kOutputFlushAt);
    pump();
  }
  for (int i = 0; i < 50; ++i) pump();
  Wakes wakes;
  const bool watching = sockets.watch(wakes.callback());
  if (watching) {
    EXPECT_FALSE(wakes.waitFor(1, std::chrono::milliseconds(50)));
    sockets.unwatch();
  }
  EXPECT_EQ(wakes.count(), 0);
}

TEST_F(SocketWatchTest, ManyShortWatchesEndCleanly) {
  for (int i = 0; i < 200; ++i) {
    Wakes wakes;
    ASSERT_TRUE(sockets.watch(wakes.callback()));
    sockets.unwatch();
    EXPECT_EQ(wakes.count(), 0);
  }
}

}  // namespace
}  // namespace vantor::platform
