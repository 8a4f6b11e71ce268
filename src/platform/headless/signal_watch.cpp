/*
 * Counts SIGINT and SIGTERM in one process-wide atomic, which each watch compares with the count
 * it last saw.
 */
#include "platform/headless/signal_watch.h"

#include <atomic>

namespace vantor::platform {
namespace {

std::atomic<uint32_t> signalCount{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the signal handler needs a lock-free counter");

extern "C" void onSignal(int) { signalCount.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

SignalWatch::SignalWatch() : seen_(signalCount.load()) {
  struct sigaction action{};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
}

SignalWatch::~SignalWatch() {
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
}

bool SignalWatch::takeSignal() {
  const uint32_t count = signalCount.load();
  // Signals that arrive between two calls merge: if the count goes from 2 to 5, one call returns
  // true and the next returns false.
  if (count == seen_) return false;
  seen_ = count;
  return true;
}

}  // namespace vantor::platform
