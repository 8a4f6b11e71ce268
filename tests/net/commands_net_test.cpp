// The 'K' commands on a headless engine that creates a channel, with a
// client of the test's own joining it on loopback.
#include <gtest/gtest.h>

#include "testkit/scenario_assembler.h"
#include "tests/core/decoder_fixture.h"
#include "tests/net/net_loop.h"

namespace vantor::net {
namespace {

using vantor::testing::DecoderFixture;

// The engine runs `body` after creating a 3-player channel on `port`; the
// test's client joins once the engine's own client is player 1.
struct NetCommands {
  NetCommands(const std::string& body, uint16_t port)
      : f("network create\n") {
    // Constants stop at 16383: the port is written as an expression.
    const std::string portExpression = std::to_string(port / 256) + " * 256 + " + std::to_string(port % 256);
    pages = testkit::assembleOrThrow("page 1\n    KI v1, " + portExpression + ", 3\n" + body + "\n    O\n");
    f.load(pages.at(1));
    EXPECT_TRUE(f.step());
    EXPECT_EQ(f.var(1), 1) << "created";
    EXPECT_TRUE(peer.start("127.0.0.1", port, 3));
    EXPECT_TRUE(pumpBoth([&] { return peer.ownNumber() == 2; }));
  }
  // Pumps the engine (by its waiting 'KP' loops or idle pumps) and the test's client.
  bool pumpBoth(const std::function<bool()>& done, int rounds = 20000) {
    for (int i = 0; i < rounds && !done(); ++i) {
      f.decoder().hostWindow().pumpOneMessage();
      loop.pumpOnce();
    }
    return done();
  }

  // The engine steps (and pumps) until `done` holds.
  bool stepUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
      if (!f.step()) return false;
      f.decoder().hostWindow().pumpOneMessage();
      loop.pumpOnce();
    }
    return done();
  }

  testkit::ScenarioPages pages;
  DecoderFixture f;
  testing::Loop loop;
  NetClient peer{loop.sockets, loop.dialogs};
};

uint16_t freePort() {
  testing::Loop probe;
  NetServer server(probe.sockets);
  server.create(0, 1);
  return server.port();
}

TEST(CommandKTest, NumbersPresenceAndBlocksBothWays) {
  NetCommands c("present:\n    KQ v3, 2\n    { v3, present\n    KN v2\n    KQ v4, 3\n    KQ v5, 0\n    KW v10, 4\n"
                "wait:\n    KP v6\n    { v6, wait\n    ! v22, 0x1234\n    KR v20\n    KP v7",
                freePort());
  c.f.setVar(10, 0x0201);
  c.f.setVar(11, 0x0403);
  c.f.setVar(12, 0x0605);
  c.f.setVar(13, 0x0807);
  ASSERT_TRUE(c.stepUntil([&] { return c.f.var(3) == 1; }));
  ASSERT_TRUE(c.f.step());  // the '{' that no longer jumps
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(c.f.step());  // KN, KQ, KQ
  EXPECT_EQ(c.f.var(2), 1) << "the engine's own client is player 1";
  EXPECT_EQ(c.f.var(4), 0);
  EXPECT_EQ(c.f.var(5), 0) << "0 is never asked about";
  ASSERT_TRUE(c.f.step());  // KW
  ASSERT_TRUE(c.pumpBoth([&] { return c.peer.hasData(); }));
  EXPECT_EQ(*c.peer.takeData(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8})) << "KW v, 4 sends 8 bytes";

  const Bytes block{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  ASSERT_TRUE(c.peer.sendData(block.data(), block.size()));
  ASSERT_TRUE(c.stepUntil([&] { return c.f.var(6) == 1; }));
  c.f.run();
  EXPECT_EQ(c.f.var(20), 0x2211);
  EXPECT_EQ(c.f.var(21), 0x4433);
  EXPECT_EQ(c.f.var(22), 0x1234) << "KR stores half of the block's bytes";
  EXPECT_EQ(c.f.var(7), 0) << "the block was taken";
}

TEST(CommandKTest, KWAndKRStopAtTheEndOfTheVariablePage) {
  // v65535 and v65536 are the main page's last two variables.
  NetCommands c("present:\n    KQ v3, 2\n    { v3, present\n    KW v65535[0], 4\n"
                "wait:\n    KP v6\n    { v6, wait\n    KR v65535[0]\n    KP v7",
                freePort());
  script::VariableBank& variables = c.f.reader().variables();
  std::vector<uint16_t>& page = variables.page(0).values;
  page[65535] = 0x0201;
  page[65536] = 0x0403;
  ASSERT_TRUE(c.stepUntil([&] { return c.f.var(3) == 1; }));
  ASSERT_TRUE(c.f.step());  // the '{' that no longer jumps
  ASSERT_TRUE(c.f.step());  // KW
  ASSERT_TRUE(c.pumpBoth([&] { return c.peer.hasData(); }));
  EXPECT_EQ(*c.peer.takeData(), (Bytes{1, 2, 3, 4})) << "only the two variables the page has";

  // 16 bytes: KR would store 8 of them, four variables; two fit.
  const Bytes block{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 9, 9, 9, 9, 9, 9, 9, 9};
  ASSERT_TRUE(c.peer.sendData(block.data(), block.size()));
  ASSERT_TRUE(c.stepUntil([&] { return c.f.var(6) == 1; }));
  c.f.run();
  EXPECT_EQ(page.size(), script::kMainPageSize);
  EXPECT_EQ(page[65535], 0x2211);
  EXPECT_EQ(page[65536], 0x4433);
  EXPECT_EQ(c.f.var(7), 0) << "the block was taken, though only part of it fitted";
}

TEST(CommandKTest, KWOfNoChannelAndOtherBytesDoNothing) {
  DecoderFixture f;
  const auto pages = testkit::assembleOrThrow("page 1\n    KW v10, 4\n    KR v20\n    KP v1\n    KN v2\n    KK 1\n"
                                              "    K 0x00\n    KZ\n    ! v3, 5\n    O\n");
  f.load(pages.at(1));
  f.setVar(20, 9);
  EXPECT_EQ(f.run(), 8);
  EXPECT_EQ(f.var(20), 9);
  EXPECT_EQ(f.var(1), 0);
  EXPECT_EQ(f.var(3), 5);
}

TEST(CommandKTest, KICancelledStoresZero) {
  DecoderFixture f("cancel\n");
  const auto pages = testkit::assembleOrThrow("page 1\n    ! v1, 7\n    KI v1, 4000, 2\n    O\n");
  f.load(pages.at(1));
  f.run();
  EXPECT_EQ(f.var(1), 0);
}

}  // namespace
}  // namespace vantor::net
