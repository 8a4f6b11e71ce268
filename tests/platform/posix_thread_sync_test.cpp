// The end of an engine thread is told to whoever waits for it (the window's
// pump sleeps until then): after the thread counts as finished.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/posix/thread_sync.h"

namespace vantor::platform {
namespace {

TEST(ThreadSyncTest, TheEndHookRunsOnceTheThreadCountsAsFinished) {
  ThreadSync sync;
  std::atomic<int> ends{0};
  std::atomic<bool> finishedAtEnd{false};
  std::unique_ptr<Thread> thread;
  std::atomic<bool> go{false};  // `thread` is set
  sync.onThreadEnd([&] {
    while (!go.load()) {
    }
    finishedAtEnd = thread->finished();
    ++ends;
  });
  thread = sync.startThread([] {});
  ASSERT_NE(thread, nullptr);
  go = true;
  thread->join();
  EXPECT_EQ(ends.load(), 1);
  EXPECT_TRUE(finishedAtEnd.load()) << "a wait woken by the hook must see the thread finished";
}

}  // namespace
}  // namespace vantor::platform
