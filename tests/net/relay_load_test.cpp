// Many players through one relay: every block reaches every other player,
// in the order it was sent, and the relay's queues stay small.
#include <gtest/gtest.h>

#include <memory>

#include "tests/net/net_loop.h"

namespace vantor::net {
namespace {

using testing::Loop;

constexpr uint32_t kPlayers = 50;
constexpr uint32_t kBlocks = 1000;
// Far below what the run sends in all (about 29 MB): the relay holds only
// what is in flight.
constexpr size_t kQueueBound = 2 * 1024 * 1024;

TEST(RelayLoadTest, FiftyPlayersAThousandBlocksEach) {
  Loop loop;
  NetServer server(loop.sockets);
  ASSERT_TRUE(server.create(0, kPlayers));
  std::vector<std::unique_ptr<NetClient>> clients;
  // The players join one after another (the relay listens with a backlog of 3).
  for (uint32_t i = 0; i < kPlayers; ++i) {
    clients.push_back(std::make_unique<NetClient>(loop.sockets, loop.dialogs));
    NetClient& client = *clients.back();
    ASSERT_TRUE(client.start("127.0.0.1", server.port(), kPlayers));
    ASSERT_TRUE(loop.pumpUntil([&] { return client.ownNumber() != 0; }));
  }
  ASSERT_TRUE(loop.pumpUntil([&] {
    for (auto& client : clients) {
      for (uint32_t n = 1; n <= kPlayers; ++n) {
        if (!client->present(n)) return false;
      }
    }
    return true;
  }));

  // next[receiver][sender number]: the sequence number expected next.
  std::vector<std::vector<uint32_t>> next(kPlayers, std::vector<uint32_t>(kPlayers + 1, 0));
  std::vector<uint32_t> sent(kPlayers, 0);
  uint64_t received = 0;
  size_t mostQueued = 0;
  bool inOrder = true;
  const uint64_t expected = uint64_t{kPlayers} * (kPlayers - 1) * kBlocks;
  const bool done = loop.pumpUntil([&] {
    for (uint32_t i = 0; i < kPlayers; ++i) {
      NetClient& client = *clients[i];
      // Each player sends a block per round while the others keep up.
      if (sent[i] < kBlocks && client.waitingBlocks() < 4 * kPlayers) {
        const uint32_t seq = sent[i]++;
        const uint32_t me = client.ownNumber();
        const uint8_t block[4] = {static_cast<uint8_t>(me), static_cast<uint8_t>(me >> 8),
                                  static_cast<uint8_t>(seq), static_cast<uint8_t>(seq >> 8)};
        client.sendData(block, sizeof block);
      }
      while (auto data = client.takeData()) {
        const uint32_t from = (*data)[0] | (*data)[1] << 8;
        const uint32_t seq = (*data)[2] | (*data)[3] << 8;
        if (data->size() != 4 || from == 0 || from > kPlayers || seq != next[i][from]) inOrder = false;
        if (from <= kPlayers) ++next[i][from];
        ++received;
      }
    }
    mostQueued = std::max(mostQueued, server.queuedBytes());
    return received == expected || !inOrder;
  }, 240000);
  EXPECT_TRUE(inOrder);
  ASSERT_TRUE(done) << received << " of " << expected << " blocks arrived";
  EXPECT_LT(mostQueued, kQueueBound);
  for (uint32_t i = 0; i < kPlayers; ++i) {
    for (uint32_t from = 1; from <= kPlayers; ++from) {
      if (from == clients[i]->ownNumber()) continue;
      EXPECT_EQ(next[i][from], kBlocks) << "player " << clients[i]->ownNumber() << " from " << from;
    }
  }
}

}  // namespace
}  // namespace vantor::net
