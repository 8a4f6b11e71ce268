// The attention word: after each command the run loop reads this one word
// instead of polling the message queue. Whatever may give the pump work
// raises it — a message queued, a signal, the pump's own tick (the window
// backend looks at the system's queue once per millisecond), an input
// script with actions left, a deadlock of the virtual clock — and the pump
// lowers it when it finds nothing more to do. Raising is lock-free and
// safe in a signal handler.
#pragma once

#include <atomic>
#include <cstdint>

namespace vantor::platform {

class Attention {
 public:
  void raise() { word_.store(1, std::memory_order_release); }
  bool pending() const { return word_.load(std::memory_order_relaxed) != 0; }
  // Lowered before the pump looks at its sources, so that anything raised
  // while it looks is seen at the next check.
  void lower() { word_.store(0, std::memory_order_seq_cst); }

 private:
  static_assert(std::atomic<uint32_t>::is_always_lock_free, "raised from signal handlers");
  // Raised at first: the first check always polls.
  std::atomic<uint32_t> word_{1};
};

namespace detail {
// Constant-initialised, so a signal at any moment finds it ready.
inline constinit Attention processAttention;
}  // namespace detail

// The process's word (signals are the process's too).
inline Attention& attention() { return detail::processAttention; }

}  // namespace vantor::platform
