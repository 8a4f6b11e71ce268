// SIGINT and SIGTERM turned into "end the run now": while a SignalWatch
// lives, those signals only raise a flag, which the pump turns into
// EventType::Signal. The previous handlers come back when it is destroyed.
#pragma once

#include <csignal>
#include <cstdint>

namespace vantor::platform {

class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // True once for each time a watched signal arrived since the last call.
  bool takeSignal();

 private:
  uint32_t seen_;
  struct sigaction previousInt_{};
  struct sigaction previousTerm_{};
};

}  // namespace vantor::platform
