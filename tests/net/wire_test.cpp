// Framing and the sending rules, on a socket whose answers the test sets.
#include <gtest/gtest.h>

#include <deque>

#include "net/wire.h"

namespace vantor::net {
namespace {

// Takes at most what each scripted answer allows; records what it took.
class ScriptedSockets final : public platform::Sockets {
 public:
  // `most` counts only when the result is Ok; any other result takes nothing.
  struct Answer {
    platform::SocketResult result;
    size_t most;
  };
  // One answer is used up per send, front first. Once the list is empty, each send takes all it is
  // offered, so a script needs to cover only the calls that matter.
  std::deque<Answer> answers;
  Bytes taken;
  // The size offered in each call, including calls that are then refused.
  std::vector<size_t> asked;

  bool startup() override { return true; }
  uint32_t localAddress() override { return 0x7F000001; }
  platform::SocketId open() override { return 1; }
  bool listen(platform::SocketId, uint16_t, int) override { return true; }
  bool connect(platform::SocketId, uint32_t, uint16_t) override { return true; }
  platform::SocketId accept(platform::SocketId) override { return platform::kNoSocket; }
  bool select(platform::SocketId, platform::SocketListener*, uint32_t, uint32_t) override { return true; }
  uint16_t localPort(platform::SocketId) override { return 0; }
  size_t send(platform::SocketId, const uint8_t* bytes, size_t size, platform::SocketResult& result) override {
    asked.push_back(size);
    // Copied out before the pop, which destroys the element in the queue.
    Answer answer = answers.empty() ? Answer{platform::SocketResult::Ok, size} : answers.front();
    if (!answers.empty()) answers.pop_front();
    result = answer.result;
    if (result != platform::SocketResult::Ok) return 0;
    const size_t count = std::min(size, answer.most);
    taken.insert(taken.end(), bytes, bytes + count);
    return count;
  }
  size_t receive(platform::SocketId, uint8_t*, size_t, bool, platform::SocketResult& result) override {
    result = platform::SocketResult::WouldBlock;
    return 0;
  }
  void closeGracefully(platform::SocketId, bool) override {}
  void collect(const std::function<void(const platform::Event&)>&) override {}
  void deliver(const platform::Event&) override {}
  bool active() const override { return true; }
};

// The header is 0 7 for its own length, then 1, then the payload length in four bytes, highest
// first. That length is 4 because the kind byte, 2 for Data, counts along with the three data
// bytes.
TEST(WireTest, FrameIsTheSevenByteHeaderAndThePayload) {
  const Bytes payload = payloadOf(Kind::Data, reinterpret_cast<const uint8_t*>("\x01\x02\x03"), 3);
  const auto framedMessage = framed(payload);
  EXPECT_EQ(*framedMessage, (Bytes{0, 7, 1, 0, 0, 0, 4, 2, 1, 2, 3}));
}

// The first byte is the kind, so an empty payload fails. Kind 0 passes with five bytes and fails
// with four, kind 1 passes with six and fails with five, and eight are too few for kind 3. Kinds 2
// and 4 pass with the kind byte alone, as does 200.
TEST(WireTest, KindsNeedTheirLength) {
  EXPECT_FALSE(longEnoughForKind(Bytes{}));
  EXPECT_FALSE(longEnoughForKind(Bytes{0, 0, 0, 0}));
  EXPECT_TRUE(longEnoughForKind(Bytes{0, 0, 0, 0, 1}));
  EXPECT_FALSE(longEnoughForKind(Bytes{1, 0, 0, 0, 1}));
  EXPECT_TRUE(longEnoughForKind(Bytes{1, 0, 0, 0, 1, 1}));
  EXPECT_TRUE(longEnoughForKind(Bytes{2}));
  EXPECT_FALSE(longEnoughForKind(Bytes{3, 0, 0, 0, 1, 127, 0, 0}));
  EXPECT_TRUE(longEnoughForKind(Bytes{4}));
  EXPECT_TRUE(longEnoughForKind(Bytes{200}));
}

// Framed, the messages have 17 and 11 bytes. The first flush sends 5 and is blocked with 12 left,
// so no message counts as completed. The second finds the script empty and sends those 12 and then
// the other message. The final comparison shows that no byte was lost or sent twice at the break.
TEST(WireTest, PartialSendsContinueWithTheRestAndWouldBlockWaits) {
  ScriptedSockets sockets;
  Connection connection;
  connection.socket = 1;
  const Bytes a(10, 0xAA);
  const Bytes b(4, 0xBB);
  connection.sendQueue.push_back(framed(a));
  connection.sendQueue.push_back(framed(b));
  sockets.answers = {{platform::SocketResult::Ok, 5}, {platform::SocketResult::WouldBlock, 0}};
  size_t completed = 0;
  EXPECT_EQ(flush(sockets, connection, completed), FlushOutcome::Blocked);
  EXPECT_EQ(completed, 0u);
  EXPECT_EQ(sockets.asked, (std::vector<size_t>{17, 12}));  // the chunk is cut to the rest
  EXPECT_EQ(flush(sockets, connection, completed), FlushOutcome::Emptied);
  EXPECT_EQ(completed, 2u);
  Bytes whole = *framed(a);
  const auto second = framed(b);
  whole.insert(whole.end(), second->begin(), second->end());
  EXPECT_EQ(sockets.taken, whole);
}

TEST(WireTest, NoBuffersHalvesTheChunk) {
  ScriptedSockets sockets;
  Connection connection;
  connection.socket = 1;
  connection.sendQueue.push_back(framed(Bytes(93, 1)));  // 100 bytes framed
  // After each refusal the offer shrinks to half plus one: 100, 100 / 2 + 1 = 51, 51 / 2 + 1 = 26.
  // The third answer would allow 100 but can take only the 26 offered; the other 74 go out in
  // later calls.
  sockets.answers = {{platform::SocketResult::NoBuffers, 0},
                     {platform::SocketResult::NoBuffers, 0},
                     {platform::SocketResult::Ok, 100}};
  size_t completed = 0;
  EXPECT_EQ(flush(sockets, connection, completed), FlushOutcome::Emptied);
  EXPECT_EQ(sockets.asked[0], 100u);
  EXPECT_EQ(sockets.asked[1], 51u);
  EXPECT_EQ(sockets.asked[2], 26u);
  EXPECT_EQ(sockets.taken.size(), 100u);
  EXPECT_EQ(completed, 1u);
}

}  // namespace
}  // namespace vantor::net
