// System commands 'Z', 'Y' and 'UP', the random generator and the timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random_generator.h"
#include "core/timers.h"
#include "text/font_description.h"
#include "testkit/scenario_expression.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

using host::EndReason;

// Page bytes written piece by piece: raw bytes, expressions and variables.
struct Page {
  // Every page begins with these eight bytes; the commands are appended behind them.
  std::vector<uint8_t> bytes = {0, 0, 0, 0, 8, 0, 0, 0};
  Page& op(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  // A C string passed here ends at its first zero byte, so subcommand 0 has to go through the list
  // form above.
  Page& op(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // Encodes the expression straight onto the end of the page. The && keeps the encoder from
  // running on an expression that did not parse; a failure marks the test as failed but does not
  // stop it.
  Page& e(std::string_view text) {
    std::unique_ptr<testkit::Expression> expression;
    std::string error;
    EXPECT_TRUE(testkit::parseExpression(text, expression, error) &&
                testkit::encodeExpression(*expression, bytes, error))
        << error;
    return *this;
  }
  // A variable of page 0 below 64, as the reader takes it.
  Page& v(uint8_t n) { return op({static_cast<uint8_t>(0x80 + n)}); }
  Page& end() { return op({'O'}); }
};

// Runs the page to its end ('O' or a failing command).
struct Ran {
  // The page is run to its end in the constructor, so a test only looks at what is left in f.
  // `succeeded` counts the commands before the one that ended the run, not that one.
  explicit Ran(const Page& page, const std::string& script = "") : f(script) {
    f.load(page.bytes);
    succeeded = f.run();
  }
  DecoderFixture f;
  int succeeded = 0;
};

// Fixed values pin the sequence for a given seed, so a change to the generator shows here before
// it shows in a game.
TEST(RandomGeneratorTest, FirstNumbersForFixedSeeds) {
  core::RandomGenerator a(12345);
  EXPECT_EQ(a.next(), 0x31216073u);
  EXPECT_EQ(a.next(), 0xda0432d7u);
  EXPECT_EQ(a.next(), 0xa4c4fef3u);
  EXPECT_EQ(a.next(), 0xb3dafb61u);
  core::RandomGenerator b(0x10000);
  EXPECT_EQ(b.next(), 0x0d3db5e3u);
  EXPECT_EQ(b.next(), 0x2dcae2ecu);
  // The 522nd and 523rd numbers come after the second refill.
  for (int i = 2; i < 521; ++i) b.next();
  // Two numbers were drawn above and the loop takes 519 more, which makes this the 522nd.
  EXPECT_EQ(b.next(), 0x849b7319u);
  EXPECT_EQ(b.next(), 0xaa60c266u);
}

// A seeded generator is the one the constructor makes, whether its seed
// was just used (and drawn from) or another came between.
TEST(RandomGeneratorTest, SeededAsConstructed) {
  // The order of the seeds matters: the repeated 12345 asks for a seed just used, and the last one
  // returns to it after another. 1100 numbers go well past the refill that the test above reaches
  // at number 522.
  for (const uint32_t seed : {12345u, 12345u, 0x10000u, 12345u}) {
    core::RandomGenerator made(seed);
    core::RandomGenerator seeded = core::RandomGenerator::seeded(seed);
    for (int i = 0; i < 1100; ++i) ASSERT_EQ(seeded.next(), made.next()) << seed << " number " << i;
  }
}

// The bound itself can be drawn, as the leading 6 shows. h starts from the same seed as g, so its
// 6 after upTo(1) and upTo(0) can only be g's first number, still undrawn.
TEST(RandomGeneratorTest, RangeAndSmallBounds) {
  core::RandomGenerator g(12345);
  const uint16_t expected[] = {6, 2, 6, 2, 4, 4, 2, 2};
  for (uint16_t value : expected) EXPECT_EQ(g.upTo(6), value);
  core::RandomGenerator h(12345);
  EXPECT_EQ(h.upTo(1), 1);
  EXPECT_EQ(h.upTo(0), 0);
  EXPECT_EQ(h.upTo(6), 6) << "n <= 1 draws nothing";
}

// A reading is the time passed divided by the timer's divisor, plus its start value: 2000 ms at
// divisor 100 reads 20. Number 0 sets the timers together, which is why 3 and 256 agree, but
// reading 0 gives nothing. Valid numbers are 1 to 256.
TEST(TimersTest, DivisorsStartsAndRange) {
  core::Timers t(1000);
  EXPECT_EQ(t.read(3000, 1), 2000u);
  t.setTimer(1000, 0, 100, 0);
  EXPECT_EQ(t.read(3000, 3), 20u);
  EXPECT_EQ(t.read(3000, 256), 20u);
  t.setTimer(1000, 2, 0, 500);  // divisor 0 counts as 1
  // Read at the tick it was set, so no time has passed and just the start value is left.
  EXPECT_EQ(t.read(1000, 2), 500u);
  EXPECT_EQ(t.read(1000, 0), 0u);
  EXPECT_EQ(t.read(1000, 257), 0u);
  t.setTimer(1000, 257, 7, 7);  // changes nothing
  EXPECT_EQ(t.read(3000, 1), 20u);
  // Unsigned subtraction carries over the wrap: from 0xFFFFFF00 to 0x100 is 0x200 ticks, and the
  // offset adds another 0x200.
  t.setBase(0xFFFFFF00u, 0x200);  // across the wrap of the tick count
  EXPECT_EQ(t.sinceBase(0x00000100u), 0x400u);
}

// A second generator seeded with the start tick follows the engine's draw by draw, so the
// expectations must stay in the order of the commands. 'Y' 4 puts its number in v0.
TEST(SystemTest, RandomCommandsDrawFromTheEngineGenerator) {
  Page p;
  p.op("ZR").e("6").v(1).op({0x7F});
  p.op("Y").e("4").e("6");
  p.op("ZR").e("1").v(2).op({0x7F});
  p.op("ZR").e("0").v(3).op({0x7F});
  p.end();
  Ran r(p);
  core::RandomGenerator same(r.f.decoder().startTick());
  EXPECT_EQ(r.f.var(1), same.upTo(6));
  EXPECT_EQ(r.f.var(0), same.upTo(6));
  EXPECT_EQ(r.f.var(2), 1);
  EXPECT_EQ(r.f.var(3), 0);
  EXPECT_EQ(r.f.decoder().random().next(), same.next()) << "n <= 1 drew nothing";
}

// The virtual clock moves only with the waits, so the readings are exact. With the base at 500 ms
// the four forms give 5 tenths, 15 thirtieths, 30 sixtieths and 50 hundredths of a second. After
// two seconds timer 3 reads 2000 / 100 = 20, and the base reading has grown to 2500 / 100 = 25.
TEST(SystemTest, ClockBaseAndTimersUnderTheVirtualClock) {
  Page p;
  p.op("ZT").op({1}).e("500");
  p.op("ZT").op({2}).v(1).op({0x7F});
  p.op("ZT").op({3}).v(2).op({0x7F});
  p.op("ZT").op({4}).v(3).op({0x7F});
  p.op("ZT").op({5}).v(4).op({0x7F});
  // Timer 0 stands for the whole set, so timer 3 below runs with divisor 100 without being set by
  // itself.
  p.op("ZT").op({10}).e("0").e("100").e("0");
  p.op("ZT").op({20}).e("200");  // two seconds
  p.op("ZT").op({11}).e("3").v(5).op({0x7F});
  p.op("ZT").op({11}).e("0").v(6).op({0x7F});
  p.op("ZT").op({2}).v(7).op({0x7F});
  p.end();
  Ran r(p);
  EXPECT_EQ(r.f.var(1), 5);
  EXPECT_EQ(r.f.var(2), 15);
  EXPECT_EQ(r.f.var(3), 30);
  EXPECT_EQ(r.f.var(4), 50);
  EXPECT_EQ(r.f.var(5), 20);
  EXPECT_EQ(r.f.var(6), 0);
  EXPECT_EQ(r.f.var(7), 25);
}

// The virtual clock starts at midnight on 1 January 2000, and the wait of 300 hundredths moves the
// seconds to 3. The seven values fill v1 to v7 in a row: year, month, day, hour, minute, second
// and weekday, where 6 is Saturday counted from Sunday as 0.
TEST(SystemTest, DateOfTheVirtualClock) {
  Page p;
  p.op("ZT").op({20}).e("300");  // three seconds
  p.op("ZT").op({0}).v(1).op({0x7F});
  p.end();
  Ran r(p);
  const uint16_t expected[] = {2000, 1, 1, 0, 0, 3, 6};
  for (uint16_t k = 0; k < 7; ++k) EXPECT_EQ(r.f.var(1 + k), expected[k]) << k;
}

TEST(SystemTest, TimedWaitTakesSixtiethsOfASecond) {
  Page p;
  p.op("Y").e("3").e("60");
  p.end();
  DecoderFixture f;
  f.load(p.bytes);
  // Taken after loading, so that only the wait itself is measured: 60 sixtieths are 1000 ms.
  const uint32_t before = f.platform().clock.ticks();
  EXPECT_TRUE(f.step());
  const uint32_t waited = f.platform().clock.ticks() - before;
  EXPECT_GE(waited, 1000u);
  EXPECT_LT(waited, 1004u) << "one pass of the polls at most past the end";
  EXPECT_EQ(f.var(0), 0) << "nothing pressed";
}

// 999 is accepted as a wait while 1000 and 1500 fail. 10000 and 10001 are switches and not long
// waits; the second turns on cancelling, as the last check shows.
TEST(SystemTest, TimedWaitCancelSwitchAndRange) {
  struct Case {
    const char* m;
    bool ok;
  } cases[] = {{"1500", false}, {"1000", false}, {"10000", true}, {"10001", true}, {"999", true}, {"0", true}};
  for (const Case& c : cases) {
    Page p;
    p.op("Y").e("3").e(c.m);
    DecoderFixture f;
    f.load(p.bytes);
    EXPECT_EQ(f.step(), c.ok) << c.m;
  }
  Page p;
  p.op("Y").e("3").e("10001");
  DecoderFixture f;
  f.load(p.bytes);
  EXPECT_TRUE(f.step());
  EXPECT_TRUE(f.decoder().waitCancel());
}

// Some settings reach both text windows, such as the decoration of ZA 0 and the clearing of ZE,
// while ZM and ZS set the font size of one window each. Values that change nothing are sent after
// real ones to show that the earlier setting survives.
TEST(SystemTest, TextWindowSettings) {
  Page p;
  p.op("ZA").op({0}).e("4");
  p.op("ZA").op({1}).e("7");
  p.op("ZA").op({3}).e("0");
  p.op("ZA").op({3}).e("5");  // unchanged
  p.op("ZA").op({9}).e("5");  // read, nothing else
  p.op("ZE").e("0");
  p.op("ZH").e("3");
  p.op("ZL").e("6");
  p.op("ZM").e("24");
  p.op("ZS").e("20");
  p.op("ZW").e("259");
  p.op("ZW").e("1");
  p.op("ZF").e("1");
  p.op("ZF").e("3");
  p.op("ZI").e("33").e("1");  // bit 1
  p.op("ZI").e("4").e("0");   // bit 4 cleared
  p.op("ZK").e("1").e("2").op("abc:");
  p.end();
  Ran r(p);
  auto& d = r.f.decoder();
  EXPECT_EQ(d.messageWindow().decoration, 4);
  EXPECT_EQ(d.selectionWindow().decoration, 4);
  EXPECT_EQ(d.messageWindow().decorationColour, 7);
  EXPECT_FALSE(d.messageWindow().pageCheck);
  EXPECT_FALSE(d.messageWindow().clearAfterMenu);
  EXPECT_FALSE(d.selectionWindow().clearAfterMenu);
  EXPECT_TRUE(d.messageWindow().halfWidth);
  EXPECT_EQ(d.messageWindow().lineSpacing, 6);
  EXPECT_EQ(d.messageWindow().fontSize, 24);
  EXPECT_EQ(d.selectionWindow().fontSize, 20);
  EXPECT_EQ(d.messageWindow().charDelay, 30);
  EXPECT_FALSE(d.messageWindow().delayEnabled);
  EXPECT_TRUE(d.selectionWindow().fixedHeight);
  EXPECT_FALSE(d.selectionWindow().fixedWidth);
  EXPECT_EQ(d.input().releaseMask(), 0x02);
  // The closing 'O' is reported as a failed command and is not counted, which leaves the 17
  // settings before it.
  EXPECT_EQ(r.f.runControl().reason(), EndReason::CommandFailed);
  EXPECT_EQ(r.succeeded, 17) << "every setting ran; 'O' ended the run";
}

// 12 and 15 are the numbers refused. 8, 9 and 11 are accepted but have no field checked here, so
// the second page leaves them out.
TEST(SystemTest, ColourItems) {
  struct Case {
    uint16_t item;
    bool ok;
  } cases[] = {{1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true}, {8, true},
               {9, true}, {10, true}, {11, true}, {12, false}, {13, true}, {14, true}, {15, false}};
  for (const Case& c : cases) {
    Page p;
    p.op("ZC").e(std::to_string(c.item)).e("42");
    DecoderFixture f;
    f.load(p.bytes);
    EXPECT_EQ(f.step(), c.ok) << c.item;
  }
  Page p;
  // Each item gets its own value, item + 40, so a colour that lands in the wrong field or window
  // is noticed.
  for (int item : {1, 2, 3, 4, 5, 6, 7, 10, 13, 14}) p.op("ZC").e(std::to_string(item)).e(std::to_string(item + 40));
  p.end();
  Ran r(p);
  auto& m = r.f.decoder().messageWindow();
  auto& s = r.f.decoder().selectionWindow();
  EXPECT_EQ(m.textColour, 41);
  EXPECT_EQ(s.textColour, 42);
  EXPECT_EQ(s.frameColour, 43);
  EXPECT_EQ(s.fillColour, 44);
  EXPECT_EQ(m.frameColour, 45);
  EXPECT_EQ(m.fillColour, 46);
  EXPECT_EQ(m.markerColour, 47);
  EXPECT_EQ(s.highlightStyle, 50);
  EXPECT_EQ(m.backgroundLevel, 53);
  EXPECT_EQ(s.backgroundLevel, 54);
}

TEST(SystemTest, DebugBoxesShowTheirCaptions) {
  Page p;
  p.op("ZZ").op({2}).e("7");
  p.op("ZD").op({2}).e("7");
  p.op("ZD").op({3}).e("1234");
  p.op("ZD").op({0}).e("1");
  // v9 is set to 5 first, so that the 0 found afterwards must have been written by ZD 4.
  p.op("!").v(9).e("5");
  p.op("ZD").op({4}).v(9).op({0x7F});
  p.end();
  Ran r(p);
  EXPECT_EQ(r.f.var(9), 0);
  EXPECT_EQ(r.f.reader().strings()[7], "\x82v\x82\x89\x82\x8e\x82\x84\x82\x8f\x82\x97\x82\x93");
  Page bad;
  bad.op("ZD").op({5}).e("1");
  DecoderFixture f;
  f.load(bad.bytes);
  EXPECT_FALSE(f.step());
}

// ZZ 3 and ZZ 9 each fill three variables in a row with width, height and colour depth. The
// targets are therefore spaced, v2 to v4 and v5 to v7, and v8 is the next free one.
TEST(SystemTest, MachineFacts) {
  Page p;
  p.op("ZZ").op({1}).v(1).op({0x7F});
  p.op("ZZ").op({3}).v(2).op({0x7F});
  p.op("ZZ").op({9}).v(5).op({0x7F});
  p.op("ZZ").op({7}).v(8).op({0x7F});
  p.op("ZZ").op({8}).v(9).op({0x7F});
  p.op("ZZ").op({6}).e("3");
  p.op("ZZ").op({13}).e("1");
  p.end();
  Ran r(p);
  EXPECT_EQ(r.f.var(1), 1);
  EXPECT_EQ(r.f.var(2), 1920);
  EXPECT_EQ(r.f.var(3), 1080);
  EXPECT_EQ(r.f.var(4), 32);
  EXPECT_EQ(r.f.var(5), 1920);
  EXPECT_EQ(r.f.var(6), 1080);
  EXPECT_EQ(r.f.var(7), 32);
  // These two are checked only for being above zero, not for an exact amount.
  EXPECT_GT(r.f.var(8), 0);
  EXPECT_GT(r.f.var(9), 0);
  EXPECT_EQ(std::string(r.f.decoder().textFacet().fontDescription().faceName.data()), text::kMinchoFaceName);
  EXPECT_EQ(r.succeeded, 7);
}

// ZZ 0 with 0 ends the run at once and does not count as a success. With 1 the run stays alive
// until the script's quit arrives after its 300 ms wait, and the reason is then Quit.
TEST(SystemTest, EndOfRunAndUnknownSubcommands) {
  const char* failing[] = {"ZX", "ZT\x07", "ZZ\x0A"};
  for (const char* bytes : failing) {
    Page p;
    p.op(bytes).e("0");
    DecoderFixture f;
    f.load(p.bytes);
    EXPECT_FALSE(f.step()) << bytes;
  }
  Page p;
  p.op("ZZ").op({0}).e("0");
  Ran r(p);
  EXPECT_EQ(r.succeeded, 0);
  EXPECT_EQ(r.f.runControl().reason(), EndReason::CommandFailed);
  Page idle;
  idle.op("ZZ").op({0}).e("1");
  Ran q(idle, "wait 300\nquit\n");
  EXPECT_EQ(q.f.runControl().reason(), EndReason::Quit);
  EXPECT_GE(q.f.platform().clock.ticks() - q.f.decoder().startTick(), 300u);
}

// Between them 'Y' 2 and 'Y' 1 clear v1 to v20; v21 is set as well to show where the clearing
// stops. 'Y' 9 is read and ignored, but 'Y' 1 with 2 fails.
TEST(SystemTest, MessageSlotResetAndVariableClear) {
  Page p;
  for (uint8_t n = 1; n <= 21; ++n) p.op("!").v(n).e("9");
  p.op("Y").e("2").e("0");
  p.op("Y").e("1").e("1");
  p.op("Y").e("9").e("1");  // nothing
  p.end();
  Ran r(p);
  for (uint16_t n = 1; n <= 20; ++n) EXPECT_EQ(r.f.var(n), 0) << n;
  EXPECT_EQ(r.f.var(21), 9);
  EXPECT_FALSE(r.f.decoder().messageWindow().pageFull);
  Page bad;
  bad.op("Y").e("1").e("2");
  DecoderFixture f;
  f.load(bad.bytes);
  EXPECT_FALSE(f.step());
}

// 'UP' 0 and 1 let the run go on. 'UP' 2 ends it and is not counted, so two successes remain and
// the assignment behind it is not carried out.
TEST(SystemTest, StartProgramEndsTheRun) {
  Page p;
  p.op("UP").op({0}).e("1").e("2");
  p.op("UP").op({1}).op("x:").e("2");
  p.op("UP").op({2}).op(".:").op("NOSUCHPROGRAM.EXE /x:");
  p.op("!").v(1).e("1");
  Ran r(p);
  EXPECT_EQ(r.succeeded, 2);
  EXPECT_EQ(r.f.var(1), 0) << "the run ended at 'UP' 2";
  EXPECT_EQ(r.f.runControl().reason(), EndReason::CommandFailed);
  Page bad;
  bad.op("UP").op({3});
  DecoderFixture f;
  f.load(bad.bytes);
  EXPECT_FALSE(f.step());
}

}  // namespace
}  // namespace vantor::testing
