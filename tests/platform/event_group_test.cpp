/*
 * Tests waiting on a group of events under a virtual clock, so that timeouts can be checked to the
 * tick. waitAny gives the index of a signalled member, or -1 on timeout, and takes the signal
 * unless the member was added as manual reset.
 */
#include "platform/event_group.h"

#include <gtest/gtest.h>

#include "platform/headless/clock.h"

namespace vantor::platform {
namespace {

TEST(EventGroup, ServesMembersInTheOrderTheyWereAdded) {
  VirtualClock clock;
  EventGroup group(clock);
  WaitableEvent& stream = group.add("stream");
  WaitableEvent& stop = group.add("stop");
  WaitableEvent& ended = group.add("ended", false);
  EXPECT_EQ(group.waitAny(5), -1);
  EXPECT_EQ(clock.ticks(), VirtualClock::kStartTick + 5);

  // Set in the reverse order of adding: the 0 and then 1 below show that position decides, not the
  // time of the signal.
  stop.set();
  stream.set();
  EXPECT_EQ(group.waitAny(kWaitForever), 0);
  EXPECT_EQ(group.waitAny(kWaitForever), 1);
  EXPECT_EQ(group.waitAny(0), -1);  // auto-reset: both taken

  ended.set();
  EXPECT_EQ(group.waitAny(0), 2);
  EXPECT_EQ(group.waitAny(0), 2);  // manual: stays set
  ended.reset();
  EXPECT_EQ(group.waitAny(0), -1);
  EXPECT_EQ(group.name(1), "stop");
}

TEST(EventGroup, WakesAWaiterFromAnotherThreadAndKeepsOtherSignals) {
  VirtualClock clock;
  EventGroup group(clock);
  WaitableEvent& first = group.add("first");
  WaitableEvent& second = group.add("second");
  auto setter = clock.startThread([&] {
    clock.sleep(20);
    second.set();
    clock.sleep(20);
    first.set();
  });
  EXPECT_TRUE(first.wait(kWaitForever));  // one member alone: the other's signal stays
  EXPECT_EQ(clock.ticks(), VirtualClock::kStartTick + 40);
  EXPECT_EQ(group.waitAny(0), 1);
  setter->join();
}

}  // namespace
}  // namespace vantor::platform
