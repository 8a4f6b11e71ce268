// Peers that break the protocol: each ends its own connection and nothing
// else, while two honest players keep exchanging blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/net/net_loop.h"

namespace vantor::net {
namespace {

using testing::Loop;
using testing::RawPeer;
using testing::header;
using testing::message;
using testing::numberPayload;
using testing::ServedClient;

// Feeds broken, slow or unread traffic to one connection and checks that the others do not suffer.
// The fixture's channel has room for eight; the creator and the joiner are the honest players, so
// a raw peer joining them becomes player 3. exchange is the measure of health: a test calls it
// during and after the trouble to see that blocks still pass both ways. The HostileServerTest
// cases turn this round, with a raw peer as the server and a NetClient that must end the
// connection or ignore the message.
class HostilePeerTest : public testing::CreatedChannel {
 protected:
  HostilePeerTest() : CreatedChannel(8) {}

  // One block each way; true when both arrived intact.
  bool exchange() {
    // The first byte changes with each call and the third tells the direction, so a late, repeated
    // or misdirected block fails the comparison below.
    const Bytes there{static_cast<uint8_t>(sent_), 0, 1, 0};
    const Bytes back{static_cast<uint8_t>(sent_), 0, 2, 0};
    ++sent_;
    creator.client().sendData(there.data(), there.size());
    joiner.sendData(back.data(), back.size());
    // Returning early on a timeout also protects the next line, which dereferences takeData's
    // result and needs a block waiting on both sides.
    if (!loop.pumpUntil([&] { return joiner.hasData() && creator.client().hasData(); }, 2000)) return false;
    return *joiner.takeData() == there && *creator.client().takeData() == back;
  }

  // Connects a raw peer and pumps until the server has given it a number.
  void join(RawPeer& peer) {
    ASSERT_TRUE(peer.connect(creator.server().port()));
    // Can be read after connecting because the server takes the new connection in only while the
    // loop is pumped, so it is not counted yet.
    const uint32_t before = creator.server().playersConnected();
    ASSERT_TRUE(loop.pumpUntil([&] { return creator.server().playersConnected() == before + 1; }));
  }

  // Pumps and exchanges until the raw peer's connection has ended.
  bool endsWhileOthersExchange(RawPeer& peer) {
    for (int round = 0; round < 100; ++round) {
      // The exchange comes first in each round, so true means that the others got their blocks
      // through at least once while the peer was being dealt with.
      if (!exchange()) return false;
      if (peer.endedWithin(10)) return true;
    }
    return false;
  }
  int sent_ = 0;
};

struct Hostile {
  const char* name;
  Bytes bytes;
};

TEST_F(HostilePeerTest, BadMessagesEndOnlyTheirConnection) {
  Bytes garbage(300);
  // The fixed seed gives the same bytes on each run, as the standard defines this generator's
  // output.
  std::mt19937 random(7);
  for (uint8_t& byte : garbage) byte = static_cast<uint8_t>(random());
  garbage[0] = 0xA5;  // not a header length of 7
  // Only a header is sent, with no payload behind it: the server has to refuse the announced
  // length at once and not wait for the bytes.
  Bytes tooLarge = header(kHeaderLength, kMaxPayload + 1);
  // A complete presence message has six bytes: its kind, a player number of four bytes and a
  // state. The short one here stops after three.
  const Hostile cases[] = {
      {"payload length above the cap", tooLarge},
      {"payload length of 4 GiB", header(kHeaderLength, 0xFFFFFFFF)},
      {"header length 8", header(8, 1)},
      {"header length 0", header(0, 1)},
      {"empty payload", header(kHeaderLength, 0)},
      {"a presence message too short", message(Bytes{1, 0, 0})},
      {"garbage", garbage},
  };
  for (const Hostile& hostile : cases) {
    SCOPED_TRACE(hostile.name);
    RawPeer peer;
    join(peer);
    peer.readFor(20);
    ASSERT_TRUE(peer.write(hostile.bytes));
    EXPECT_TRUE(endsWhileOthersExchange(peer));
    // Waiting for the count to fall back to 2 gives the next case the same starting point.
    EXPECT_TRUE(loop.pumpUntil([&] { return creator.server().playersConnected() == 2; }));
    EXPECT_TRUE(joiner.connected());
    EXPECT_TRUE(creator.client().connected());
  }
}

TEST_F(HostilePeerTest, UnknownKindsAreDroppedAndTheConnectionStays) {
  RawPeer peer;
  join(peer);
  ASSERT_TRUE(peer.write(message(Bytes{9, 1, 2, 3})));
  ASSERT_TRUE(peer.write(message(Bytes{0, 0, 0, 0, 1})));  // a player number is not the server's to hear
  // The exchanges give the server time to read both messages, so that the checks below do not pass
  // merely because it was too early.
  for (int round = 0; round < 5; ++round) ASSERT_TRUE(exchange());
  EXPECT_FALSE(peer.endedWithin(20));
  EXPECT_EQ(creator.server().playersConnected(), 3u);
}

TEST_F(HostilePeerTest, ASlowHeaderStallsNobody) {
  RawPeer slow;
  join(slow);
  // Seven bytes of header and three of payload make 10 bytes; the loop sends the first nine, with
  // an exchange after each.
  const Bytes block = message(Bytes{static_cast<uint8_t>(Kind::Data), 42, 0});
  // One byte per exchange: the others go on meanwhile.
  for (size_t i = 0; i + 1 < block.size(); ++i) {
    ASSERT_TRUE(slow.write(Bytes{block[i]}));
    ASSERT_TRUE(exchange());
  }
  // Once whole, it is an ordinary block relayed to both.
  ASSERT_TRUE(slow.write(Bytes{block.back()}));
  ASSERT_TRUE(loop.pumpUntil([&] { return joiner.hasData() && creator.client().hasData(); }));
  // The kind byte is gone on arrival: takeData returns only what followed it.
  EXPECT_EQ(*joiner.takeData(), (Bytes{42, 0}));
  EXPECT_EQ(*creator.client().takeData(), (Bytes{42, 0}));
}

TEST_F(HostilePeerTest, AbruptResetsFreeTheirSlotAndTellTheOthers) {
  // Each round waits for player 3 again, so it also shows that a freed number is given to the next
  // peer.
  for (int peerIndex = 0; peerIndex < 3; ++peerIndex) {
    RawPeer peer;
    join(peer);
    ASSERT_TRUE(loop.pumpUntil([&] { return joiner.present(3); }));
    // Half a message, then a reset.
    ASSERT_TRUE(peer.write(Bytes{0, 7, 1, 0, 0}));
    peer.reset();
    // Nothing has waited for the server to notice the reset yet, so this block may be relayed
    // while the dead connection is still in its list.
    ASSERT_TRUE(exchange());
    ASSERT_TRUE(loop.pumpUntil([&] { return !joiner.present(3) && creator.server().playersConnected() == 2; }));
    ASSERT_TRUE(exchange());
  }
}

TEST_F(HostilePeerTest, APlayerThatReadsNothingIsDroppedBeforeItsQueueOutgrowsTheCap) {
  RawPeer deaf;
  const int small = 4096;
  // Set before connecting, so that the system takes in little on the peer's behalf and the unread
  // blocks pile up in the server's queue.
  deaf.shrinkReceiveBuffer(small);
  join(deaf);
  ASSERT_TRUE(loop.pumpUntil([&] { return joiner.present(3); }));
  // Large blocks from the creator's player: the joiner takes each one, the
  // deaf peer none.
  const Bytes block(kMaxPayload / 2, 0x5A);
  size_t mostQueued = 0;
  bool dropped = false;
  for (int sent = 0; sent < 64 && !dropped; ++sent) {
    ASSERT_TRUE(creator.client().sendData(block.data(), block.size()));
    ASSERT_TRUE(loop.pumpUntil([&] {
      // Sampled in each pumping round, because the queue rises and falls between two sends and a
      // single look afterwards would miss its peak.
      mostQueued = std::max(mostQueued, creator.server().queuedBytes());
      return joiner.hasData();
    }, 5000));
    EXPECT_EQ(joiner.takeData()->size(), block.size());
    // The joiner's presence table tells of the drop, so the loop stops as soon as the news has
    // reached another player.
    dropped = !joiner.present(3);
  }
  ASSERT_TRUE(loop.pumpUntil([&] { return !joiner.present(3) && creator.server().playersConnected() == 2; }));
  EXPECT_LE(mostQueued, 2 * kMaxQueuedPerPlayer) << "the deaf peer's queue and the joiner's";
  EXPECT_TRUE(deaf.endedWithin(3000));
  ASSERT_TRUE(exchange());
}

struct BadServer {
  const char* name;
  Bytes bytes;
};

TEST(HostileServerTest, AClientEndsAConnectionThatBreaksTheProtocol) {
  // Each of these breaks a rule of the format. The short end has its kind and a full player number
  // but none of the four address bytes.
  const BadServer cases[] = {
      {"payload length above the cap", header(kHeaderLength, kMaxPayload + 1)},
      {"header length 6", header(6, 1)},
      {"empty payload", header(kHeaderLength, 0)},
      {"a player number too short", message(Bytes{0, 0, 0})},
      {"an end too short", message(Bytes{3, 0, 0, 0, 1})},
  };
  for (const BadServer& bad : cases) {
    SCOPED_TRACE(bad.name);
    ServedClient served;
    ASSERT_TRUE(served.connect(4));
    auto& [loop, server, client, peer] = served;
    ASSERT_TRUE(peer.write(message(numberPayload(3))));
    // This block is left untaken and the number before it marks player 3 as present, so the checks
    // after the break have something to see cleared.
    ASSERT_TRUE(peer.write(message(Bytes{2, 7, 0})));
    ASSERT_TRUE(loop.pumpUntil([&] { return client.hasData(); }));
    ASSERT_TRUE(peer.write(bad.bytes));
    EXPECT_TRUE(loop.pumpUntil([&] { return !client.connected(); }));
    EXPECT_FALSE(client.present(3)) << "the presence table is cleared at the end";
    EXPECT_FALSE(client.hasData());
    EXPECT_TRUE(peer.endedWithin(500));
  }
}

TEST(HostileServerTest, PlayerNumbersOutsideTheTableAreIgnored) {
  ServedClient served;
  // A client for 2 players has no place for number 3, just past its table, nor for 0xFFFFFFFF.
  ASSERT_TRUE(served.connect(2));
  auto& [loop, server, client, peer] = served;
  Bytes presence{1};
  putBigEndian32(presence, 0xFFFFFFFF);
  presence.push_back(1);
  ASSERT_TRUE(peer.write(message(numberPayload(3))));
  ASSERT_TRUE(peer.write(message(presence)));
  // Serves as a marker: messages are handled in the order they were sent, so once this block has
  // arrived, the two before it have been dealt with.
  ASSERT_TRUE(peer.write(message(Bytes{2, 1, 0})));
  ASSERT_TRUE(loop.pumpUntil([&] { return client.hasData(); }));
  EXPECT_EQ(client.ownNumber(), 0u);
  EXPECT_FALSE(client.present(2));
  EXPECT_TRUE(client.connected());
}

}  // namespace
}  // namespace vantor::net
