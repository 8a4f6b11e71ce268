#include "platform/signals.h"

#include "platform/attention.h"

#include <signal.h>

#include <atomic>
#include <cstdint>

namespace vantor::platform {
namespace {

// The handler may run on any thread at any moment: a lock-free count is
// all it touches. Taking compares it with what was taken before.
std::atomic<uint32_t> gArrived{0};
std::atomic<uint32_t> gTaken{0};
std::atomic<bool> gInstalled{false};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the signal handler needs a lock-free counter");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void onEndSignal(int) {
  gArrived.fetch_add(1, std::memory_order_relaxed);
  attention().raise();
}

}  // namespace

void installSignalHandling() {
  if (gInstalled.exchange(true)) return;
  struct sigaction action{};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigset_t unblock;
  sigemptyset(&unblock);
  for (int signal : kSignals) {
    sigaction(signal, &action, nullptr);
    sigaddset(&unblock, signal);
  }
  // Inherited masks must not hold them back (a signal already pending
  // arrives here, and is counted).
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

bool takeSignal() {
  const uint32_t arrived = gArrived.load(std::memory_order_relaxed);
  return gTaken.exchange(arrived, std::memory_order_relaxed) != arrived;
}

bool signalPending() { return gArrived.load(std::memory_order_relaxed) != gTaken.load(std::memory_order_relaxed); }

}  // namespace vantor::platform
