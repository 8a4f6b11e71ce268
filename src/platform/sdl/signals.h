// SIGINT and SIGTERM as "end the run now": the handlers only count the
// signal; the pump turns the count into an EventType::Signal message.
#pragma once

namespace vantor::platform {

class SignalTrap {
 public:
  // Installs the handlers; the previous ones come back on destruction.
  SignalTrap();
  ~SignalTrap();
  SignalTrap(const SignalTrap&) = delete;
  SignalTrap& operator=(const SignalTrap&) = delete;

  // True when a signal arrived since the last take (and clears that).
  static bool take();
  // True when a signal arrived and was not taken yet.
  static bool pending();
};

}  // namespace vantor::platform
