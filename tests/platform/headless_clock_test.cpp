/*
 * Checks a clock whose time moves when threads sleep or wait, not with real time. Threads started
 * through it take turns with the test thread, so sleeps, events and locks can be traced to exact
 * ticks. Worker lambdas write to locals of the test, which therefore joins its workers before it
 * returns. The last cases cover deadlock, the 32-bit wrap and the calendar time derived from the
 * clock.
 */
#include "platform/headless/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor::platform {
namespace {

constexpr uint32_t kStart = 0x10000;

TEST(VirtualClock, StartsAtTheFixedTickAndSleepsWithoutWallTime) {
  VirtualClock clock;
  EXPECT_TRUE(clock.isVirtual());
  EXPECT_EQ(clock.ticks(), kStart);
  clock.sleep(100000);  // a hundred seconds, at once
  EXPECT_EQ(clock.ticks(), kStart + 100000);
  clock.sleep(0);
  EXPECT_EQ(clock.elapsed(), 100000u);
}

TEST(VirtualClock, TwoSleepingThreadsWakeInDeadlineOrder) {
  VirtualClock clock;
  std::vector<std::pair<char, uint32_t>> woke;  // only one engine thread runs at a time
  auto slow = clock.startThread([&] {
    clock.sleep(30);
    woke.emplace_back('a', clock.ticks());
  });
  auto fast = clock.startThread([&] {
    clock.sleep(10);
    woke.emplace_back('b', clock.ticks());
    clock.sleep(25);
    woke.emplace_back('b', clock.ticks());
  });
  slow->join();
  fast->join();
  EXPECT_TRUE(slow->finished());
  // At tick 10 the fast thread sleeps 25 more, so it is due at 35, behind the slow thread due at
  // 30.
  const std::vector<std::pair<char, uint32_t>> expected{{'b', kStart + 10}, {'a', kStart + 30}, {'b', kStart + 35}};
  EXPECT_EQ(woke, expected);
  EXPECT_EQ(clock.ticks(), kStart + 35);
}

TEST(VirtualClock, EventWaitTimesOutOrIsSet) {
  VirtualClock clock;
  auto event = clock.createEvent(true, false);
  EXPECT_FALSE(event->wait(50));
  EXPECT_EQ(clock.ticks(), kStart + 50);

  auto setter = clock.startThread([&] {
    clock.sleep(20);
    event->set();
  });
  // The setter wakes at 50 + 20 = 70, which ends this wait 80 ms before its own limit of 150.
  EXPECT_TRUE(event->wait(100));
  EXPECT_EQ(clock.ticks(), kStart + 70);
  setter->join();
  EXPECT_FALSE(event->wait(0));  // auto-reset: cleared by the wait that saw it
}

TEST(VirtualClock, ManualResetEventReleasesEveryWaiter) {
  VirtualClock clock;
  auto gate = clock.createEvent(false, false);
  int passed = 0;
  auto a = clock.startThread([&] { passed += gate->wait(kWaitForever); });
  auto b = clock.startThread([&] { passed += gate->wait(kWaitForever); });
  // Gives both threads time to reach their wait, so set() has two waiters to release rather than
  // none.
  clock.sleep(5);
  gate->set();
  a->join();
  b->join();
  EXPECT_EQ(passed, 2);
  EXPECT_TRUE(gate->wait(0));
  gate->reset();
  EXPECT_FALSE(gate->wait(0));
  EXPECT_FALSE(clock.deadlocked());
}

TEST(VirtualClock, LockWaitEndsWhenTheHolderLetsGo) {
  VirtualClock clock;
  auto lock = clock.createLock();
  auto holder = clock.startThread([&] {
    LockGuard guard(*lock);
    clock.sleep(40);
  });
  clock.sleep(1);  // let the holder take it
  EXPECT_FALSE(lock->tryLock());
  // Blocks from tick 1 until the holder's guard goes out of scope at 40; a free lock would leave
  // the clock at 1.
  lock->lock();
  EXPECT_EQ(clock.ticks(), kStart + 40);
  lock->unlock();
  holder->join();
}

// Three workers and the main thread; the interleaving and the ticks are
// the same on every run.
std::string runBusyScene() {
  VirtualClock clock;
  std::string log;
  auto note = [&](const std::string& who) { log += who + std::to_string(clock.ticks() - kStart) + " "; };
  auto lock = clock.createLock();
  // Auto-reset, so each set() is counted once. The third worker sets it at 5, 10, 15 and 20, and
  // the main loop waits in 2 ms slices, so no two sets merge into one.
  auto ping = clock.createEvent(true, false);
  std::vector<std::unique_ptr<Thread>> threads;
  for (int t = 0; t < 3; ++t) {
    // t is copied because the loop goes on changing it; the captures by reference stay valid
    // because the threads are joined before the function returns.
    threads.push_back(clock.startThread([&, t] {
      for (int i = 0; i < 4; ++i) {
        {
          LockGuard guard(*lock);
          note(std::string(1, static_cast<char>('a' + t)));
        }
        clock.sleep(static_cast<uint32_t>(3 + t));
        if (t == 2) ping->set();
      }
    }));
  }
  int pings = 0;
  while (pings < 4) {
    if (ping->wait(2)) ++pings, note("m");
  }
  for (auto& thread : threads) thread->join();
  note("end");
  return log;
}

TEST(VirtualClock, RunsAreDeterministic) {
  const std::string first = runBusyScene();
  EXPECT_EQ(first.substr(0, 9), "a0 b0 c0 ");
  for (int run = 0; run < 20; ++run) EXPECT_EQ(runBusyScene(), first);
}

// A run starts a thread per fade or effect: the clock keeps records of the
// live ones only.
TEST(VirtualClock, EndedThreadsLeaveNoRecordBehind) {
  VirtualClock clock;
  for (int i = 0; i < 200; ++i) {
    size_t whileRunning = 0;
    auto thread = clock.startThread([&] {
      clock.sleep(1);
      whileRunning = clock.threadRecords();
    });
    ASSERT_NE(thread, nullptr);
    thread->join();
    // One record for the test thread and one for the worker, which is gone after the join.
    EXPECT_EQ(whileRunning, 2u);
  }
  EXPECT_EQ(clock.threadRecords(), 1u);
  EXPECT_EQ(clock.ticks(), VirtualClock::kStartTick + 200);
}

TEST(VirtualClock, SleepZeroLetsReadyThreadsGoFirst) {
  VirtualClock clock;
  std::string order;
  // Starting a thread does not run it yet, so the first m lands before the w.
  auto worker = clock.startThread([&] { order += 'w'; });
  order += 'm';
  clock.sleep(0);
  order += 'm';
  worker->join();
  EXPECT_EQ(order, "mwm");
  EXPECT_EQ(clock.ticks(), kStart);
}

TEST(VirtualClock, DeadlockFailsTheWaitInsteadOfHanging) {
  VirtualClock clock;
  auto never = clock.createEvent(true, false);
  auto worker = clock.startThread([&] { never->wait(kWaitForever); });
  ::testing::internal::CaptureStderr();
  // The worker waits endlessly on the same event and no deadline is pending, so the clock reports
  // a deadlock and returns false.
  EXPECT_FALSE(never->wait(kWaitForever));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(clock.deadlocked());
  EXPECT_NE(said.find("nothing can wake"), std::string::npos);
  worker->join();
  // From now on an endless wait lasts 1 ms, so the threads keep turning.
  EXPECT_FALSE(never->wait(kWaitForever));
  // The one tick comes from the wait just above; the deadlocked waits took no time.
  EXPECT_EQ(clock.ticks(), kStart + 1);
}

TEST(VirtualClock, TicksWrapAt32Bits) {
  VirtualClock clock;
  clock.sleep(0xFFFFFFFFu);
  clock.sleep(0x10);
  // The sum 0x10001000F is formed in 64 bits and cut to 0x1000F, as the 32-bit counter does.
  EXPECT_EQ(clock.ticks(), static_cast<uint32_t>(kStart + 0xFFFFFFFFull + 0x10));
}

TEST(VirtualCalendarTest, DatesAfterTheMillennium) {
  // 1521 days are 366 + 3 * 365 for 2000 to 2003, plus 31 + 29 to reach 1 March 2004; 3723000 ms
  // is 1:02:03. Weekday 1 is Monday, so Saturday 1 January 2000 is 6.
  constexpr uint64_t kDay = 86400000;
  struct Case {
    uint64_t ms;
    LocalTime expected;
  } cases[] = {
      {0, {2000, 1, 1, 0, 0, 0, 6}},
      {kDay - 1, {2000, 1, 1, 23, 59, 59, 6}},
      {59 * kDay, {2000, 2, 29, 0, 0, 0, 2}},
      {366 * kDay, {2001, 1, 1, 0, 0, 0, 1}},
      {1521 * kDay + 3723000, {2004, 3, 1, 1, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    const LocalTime t = localTimeAfterMillennium(c.ms);
    EXPECT_EQ(t.year, c.expected.year) << c.ms;
    EXPECT_EQ(t.month, c.expected.month) << c.ms;
    EXPECT_EQ(t.day, c.expected.day) << c.ms;
    EXPECT_EQ(t.hour, c.expected.hour) << c.ms;
    EXPECT_EQ(t.minute, c.expected.minute) << c.ms;
    EXPECT_EQ(t.second, c.expected.second) << c.ms;
    EXPECT_EQ(t.weekday, c.expected.weekday) << c.ms;
  }
  VirtualClock clock;
  clock.sleep(2500);
  // Counted from elapsed time: ticks() starts at 65536 and would give second 8 here.
  EXPECT_EQ(clock.localTime().second, 2);
}

}  // namespace
}  // namespace vantor::platform
