// Three engines on one machine form a channel: one creates it, two join,
// and each sends one block of its variables to the others. Headless with
// the real clock, as every run that talks to other engines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <thread>
#include <utility>

#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// A port nobody listens on now: the system's pick for a socket bound to port 0.
uint16_t freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in);
  socklen_t length = sizeof in;
  getsockname(fd, reinterpret_cast<sockaddr*>(&in), &length);
  ::close(fd);
  return ntohs(in.sin_port);
}

// Joins or creates (after `delay` sixtieths of a second), waits for all
// three players, sends (own number, own number × 100) and keeps the two
// blocks it receives in v20..v23; v40 is KI's result, v30 the own number.
std::string playerSource(uint16_t port, int delay) {
  return "page 1\n"
         " Y 3, " + std::to_string(delay) + "\n"
         " KI v40, " + std::to_string(port / 256) + " * 256 + " + std::to_string(port % 256) + ", 3\n"
         "present:\n"
         " Y 3, 1\n"
         " KQ v1, 1\n"
         " KQ v2, 2\n"
         " KQ v3, 3\n"
         " { v1 & v2 & v3, present\n"
         " KN v30\n"
         " ! v10, v30\n"
         " ! v11, v30 * 100\n"
         " KW v10, 4\n"          // 8 bytes: the receiver's KR keeps 4 of them, two variables
         " ! v5, 0\n"
         "receive:\n"
         " Y 3, 1\n"
         " KP v4\n"
         " { v4, receive\n"
         " KR v20[v5]\n"
         " ! v5, v5 + 2\n"
         " { v5 == 4, receive\n"
         " Y 3, 60\n"            // the others may still be receiving from this engine's relay
         " O\n";
}

TEST(NetRunTest, ThreeEnginesExchangeBlocks) {
  const uint16_t port = freePort();
  TempDir creatorDir, firstDir, secondDir;
  const std::string creatorGame = buildGame(creatorDir, playerSource(port, 0));
  const std::string firstGame = buildGame(firstDir, playerSource(port, 90));
  const std::string secondGame = buildGame(secondDir, playerSource(port, 90));
  const std::vector<std::string> options = {"--clock", "real", "--max-time", "30000"};
  HeadlessRun creator, first, second;
  std::thread creatorRun([&] { creator = runHeadless(creatorDir, creatorGame, options, "network create\n"); });
  std::thread firstRun([&] { first = runHeadless(firstDir, firstGame, options, "network join 127.0.0.1\n"); });
  std::thread secondRun([&] { second = runHeadless(secondDir, secondGame, options, "network join 127.0.0.1\n"); });
  creatorRun.join();
  firstRun.join();
  secondRun.join();

  const HeadlessRun* runs[] = {&creator, &first, &second};
  std::set<int> numbers;
  for (const HeadlessRun* run : runs) {
    ASSERT_EQ(run->state.kind, Json::Kind::Object) << run->program.err;
    const Json& v = run->state["variables"];
    numbers.insert(static_cast<int>(v[30].integer()));
  }
  EXPECT_EQ(creator.state["variables"][40].integer(), 1) << "created";
  EXPECT_EQ(first.state["variables"][40].integer(), 2) << "joined";
  EXPECT_EQ(second.state["variables"][40].integer(), 2) << "joined";
  EXPECT_EQ(creator.state["variables"][30].integer(), 1) << "the creator's own client connects first";
  EXPECT_EQ(numbers, (std::set<int>{1, 2, 3}));
  for (const HeadlessRun* run : runs) {
    const Json& v = run->state["variables"];
    const int own = static_cast<int>(v[30].integer());
    std::set<std::pair<int, int>> got = {{static_cast<int>(v[20].integer()), static_cast<int>(v[21].integer())},
                                         {static_cast<int>(v[22].integer()), static_cast<int>(v[23].integer())}};
    std::set<std::pair<int, int>> expected;
    for (int n : numbers) {
      if (n != own) expected.insert({n, n * 100});
    }
    EXPECT_EQ(got, expected) << "player " << own;
    EXPECT_EQ(run->state["message_boxes"].array.size(), 0u) << run->program.err;
  }
}

}  // namespace
}  // namespace vantor::testing
