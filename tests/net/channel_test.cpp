// A channel on loopback with real sockets: player numbers and presence,
// data blocks, the end of the channel, a player too many, dropped players.
#include <gtest/gtest.h>

#include "tests/net/net_loop.h"

namespace vantor::net {
namespace {

using testing::Loop;
using testing::RawListener;
using testing::RawPeer;
using testing::message;
using testing::numberPayload;
using testing::payloads;
using testing::ServedClient;

// Runs channels over real loopback connections and checks what each end knows of the other. The
// fixture's channel takes two players: the creator, whose own client is player 1 beside its
// server, and the joiner, player 2. The client tests put a NetClient opposite a RawPeer that
// writes the server's messages by hand, and the last tests call the server and the Network
// directly. Work proceeds while the loop is pumped, so tests wait with pumpUntil for a change and
// use pumpFor to show that nothing happens.
class ChannelTest : public testing::CreatedChannel {
 protected:
  ChannelTest() : CreatedChannel(2) {}
};

TEST_F(ChannelTest, PlayerNumbersAndPresence) {
  // The creator's own client is a player like the other: it gets a number, and the server counts
  // it, which makes two players with the joiner.
  NetClient& own = creator.client();
  EXPECT_EQ(own.ownNumber(), 1u);
  EXPECT_TRUE(own.present(0));
  EXPECT_TRUE(own.present(1));
  EXPECT_TRUE(own.present(2));
  EXPECT_EQ(joiner.ownNumber(), 2u);
  EXPECT_TRUE(joiner.present(0));
  EXPECT_TRUE(joiner.present(1));
  EXPECT_TRUE(joiner.present(2));
  EXPECT_FALSE(joiner.present(3));
  EXPECT_EQ(creator.server().playersConnected(), 2u);
  EXPECT_TRUE(loop.dialogs.boxes.empty());
}

TEST_F(ChannelTest, BlocksGoToEveryOtherPlayerInOrder) {
  // The blocks differ in length as well as content. TCP carries one stream without boundaries, so
  // blocks joined together or swapped would show in the comparisons below.
  const Bytes first{1, 0, 2, 0, 3, 0, 4, 0};
  const Bytes second{9, 9};
  ASSERT_TRUE(joiner.sendData(first.data(), first.size()));
  ASSERT_TRUE(joiner.sendData(second.data(), second.size()));
  ASSERT_TRUE(loop.pumpUntil([&] { return creator.client().waitingBlocks() == 2; }));
  EXPECT_EQ(*creator.client().takeData(), first);
  EXPECT_EQ(*creator.client().takeData(), second);
  // That something does not arrive can only be shown by giving it time, here 50 ms of pumping.
  loop.pumpFor(50);
  EXPECT_FALSE(joiner.hasData()) << "a block is not sent back to its sender";
}

TEST_F(ChannelTest, APlayerTooManyIsAcceptedAndClosedAtOnce) {
  RawPeer third;
  // Connecting succeeds even on a full channel: the server accepts the connection first and then
  // closes it.
  ASSERT_TRUE(third.connect(creator.server().port()));
  bool ended = false;
  Bytes got;
  loop.pumpUntil([&] {
    got = third.readFor(5);
    ended = third.endedWithin(0);
    return ended;
  });
  EXPECT_TRUE(ended);
  EXPECT_TRUE(got.empty()) << "no player number for a connection beyond the maximum";
  EXPECT_EQ(creator.server().playersConnected(), 2u);
  EXPECT_TRUE(joiner.present(1));
}

TEST_F(ChannelTest, DroppingTheCreatorsOwnClientEndsWithoutWaitingForIt) {
  // Both ends of this connection run on the one loop, so a drop that blocked until the client
  // answered would never return.
  ASSERT_TRUE(creator.server().dropPlayer(1));
  ASSERT_TRUE(loop.pumpUntil([&] {
    // The drop has three effects that need not come in the same round: the client loses its
    // connection, the server's count falls from 2 to 1, and the joiner hears that player 1 has
    // gone.
    return !creator.client().connected() && creator.server().playersConnected() == 1 && !joiner.present(1);
  }));
  // The relays go on for those left; a block sent now goes to nobody and
  // breaks nothing.
  const Bytes block{5, 0};
  // True although no other player is left: the result speaks for the sender's own connection, not
  // for a delivery.
  EXPECT_TRUE(joiner.sendData(block.data(), block.size()));
  loop.pumpFor(50);
  EXPECT_TRUE(joiner.connected());
  EXPECT_TRUE(joiner.present(0));
}

TEST_F(ChannelTest, ADroppedPeerThatNeverClosesIsClosedAfterTheGraceTime) {
  // A third player on a bigger channel, which ignores our end.
  Loop other;
  // The fixture's channel is already full with two players, so this test makes its own, for four.
  Network host{other.sockets, other.dialogs};
  // Must come before createChannel, which fails until the local address has been looked up.
  host.localAddress();
  ASSERT_TRUE(host.createChannel(0, 4));
  // The raw peer may connect only after this, or it could be given number 1 and the fixed 2 below
  // would be wrong.
  ASSERT_TRUE(other.pumpUntil([&] { return host.client().ownNumber() == 1; }));
  RawPeer stubborn;
  ASSERT_TRUE(stubborn.connect(host.server().port()));
  const uint32_t stubbornNumber = 2;
  ASSERT_TRUE(other.pumpUntil([&] { return host.client().present(stubbornNumber); }));
  ASSERT_TRUE(host.server().dropPlayer(stubbornNumber));
  const auto start = std::chrono::steady_clock::now();
  // dropPlayer has already returned, but the player stays present until its connection is closed,
  // which this peer never does from its side.
  ASSERT_TRUE(other.pumpUntil([&] { return !host.client().present(stubbornNumber); }, 5000));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The clock was started after the drop, so the measured time can be a little short; 100 ms are
  // allowed for that.
  EXPECT_GE(waited, std::chrono::milliseconds(platform::kGracefulCloseMs - 100));
  EXPECT_EQ(host.server().playersConnected(), 1u);
  EXPECT_TRUE(stubborn.endedWithin(100));
}

TEST(ClientTest, AHeaderInTwoPartsIsReadOnlyWhenWhole) {
  ServedClient served;
  // With 8 players the number 5 lies inside the client's table; a number beyond the player count
  // would be ignored.
  ASSERT_TRUE(served.connect(8));
  auto& [loop, server, client, peer] = served;
  const Bytes whole = message(numberPayload(5));
  // The header is 7 bytes long. The client holds 3 bytes at the first check and 6 at the second,
  // one too few, so it may not act on either.
  peer.write(Bytes(whole.begin(), whole.begin() + 3));
  loop.pumpFor(30);
  EXPECT_EQ(client.ownNumber(), 0u);
  peer.write(Bytes(whole.begin() + 3, whole.begin() + 6));
  loop.pumpFor(30);
  EXPECT_EQ(client.ownNumber(), 0u);
  peer.write(Bytes(whole.begin() + 6, whole.end()));
  ASSERT_TRUE(loop.pumpUntil([&] { return client.ownNumber() == 5; }));
  EXPECT_TRUE(client.present(5));
}

TEST(ClientTest, TheEndOfTheChannelStopsSendingAndIsAcknowledgedOnce) {
  ServedClient served;
  ASSERT_TRUE(served.connect(4));
  auto& [loop, server, client, peer] = served;
  Bytes end{static_cast<uint8_t>(Kind::End)};
  // After its kind byte an end carries a player number of four bytes, highest first, and then the
  // four bytes of an IPv4 address.
  putBigEndian32(end, 2);
  end.insert(end.end(), {192, 168, 1, 20});
  ASSERT_TRUE(peer.write(message(numberPayload(2))));
  ASSERT_TRUE(peer.write(message(end)));
  ASSERT_TRUE(loop.pumpUntil([&] { return client.endRequested(); }));
  EXPECT_EQ(client.endAddress()[0], 192);
  EXPECT_EQ(client.endAddress()[3], 20);
  const Bytes block{1, 2};
  // The connection is still open here; the end received is what makes sendData refuse.
  EXPECT_FALSE(client.sendData(block.data(), block.size()));
  // A second end changes nothing either.
  ASSERT_TRUE(peer.write(message(end)));
  Bytes got;
  loop.pumpUntil([&] {
    const Bytes more = peer.readFor(2);
    got.insert(got.end(), more.begin(), more.end());
    // Never done, so the whole 300 are used: a second acknowledgement or the refused block would
    // turn up in this time.
    return false;
  }, 300);
  const auto answers = payloads(got);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], Bytes{static_cast<uint8_t>(Kind::EndAck)});
}

TEST(ClientTest, AFailedConnectionShowsConnectError) {
  Loop loop;
  uint16_t closedPort = 0;
  {
    // The listener lives only long enough to learn a port number; after this scope nobody listens
    // there, and connecting is refused.
    RawListener gone;
    closedPort = gone.port();
  }
  NetClient client(loop.sockets, loop.dialogs);
  // Starting succeeds because the connection is made in the background; its failure shows only
  // once the loop is pumped.
  ASSERT_TRUE(client.start("127.0.0.1", closedPort, 2));
  ASSERT_TRUE(loop.pumpUntil([&] { return !loop.dialogs.boxes.empty(); }));
  EXPECT_EQ(loop.dialogs.boxes, std::vector<std::string>{"ConnectError"});
  EXPECT_FALSE(client.connected());
}

TEST(ClientTest, StartsOncePerRunAndNeedsAPlayerCount) {
  Loop loop;
  RawListener server;
  NetClient client(loop.sockets, loop.dialogs);
  EXPECT_FALSE(client.start("127.0.0.1", server.port(), 0));
  EXPECT_FALSE(client.start("not an address", server.port(), 2)) << "a bad address fails the start";
  NetClient fresh(loop.sockets, loop.dialogs);
  ASSERT_TRUE(fresh.start("127.0.0.1", server.port(), 2));
  // Nothing has been pumped in between, so the first start alone rules out a second, whether or
  // not the connection was completed.
  EXPECT_FALSE(fresh.start("127.0.0.1", server.port(), 2));
}

TEST(ServerTest, OneServerAtATime) {
  Loop loop;
  NetServer server(loop.sockets);
  ASSERT_TRUE(server.create(0, 2));
  EXPECT_FALSE(server.create(0, 2));
  // A number that no connected player has makes dropPlayer return false.
  EXPECT_FALSE(server.dropPlayer(3));
  server.stop();
  EXPECT_FALSE(server.running());
  EXPECT_FALSE(server.dropPlayer(0));
  // stop leaves the server object usable: it can create a channel again.
  EXPECT_TRUE(server.create(0, 2));
}

TEST(ChannelCreationTest, NeedsTheSocketsStartedAndNoServerRunning) {
  Loop loop;
  Network network(loop.sockets, loop.dialogs);
  EXPECT_FALSE(network.createChannel(0, 2)) << "before the local address was looked up";
  network.localAddress();
  ASSERT_TRUE(network.createChannel(0, 2));
  EXPECT_FALSE(network.createChannel(0, 2));
}

}  // namespace
}  // namespace vantor::net
