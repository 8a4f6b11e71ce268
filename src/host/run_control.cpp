/*
 * Gives each end reason a fixed name as a string literal, which the caller must not free.
 */
#include "host/run_control.h"

namespace vantor::host {

const char* endReasonName(EndReason reason) {
  switch (reason) {
    case EndReason::None: return "none";
    case EndReason::InitFailed: return "init-failed";
    case EndReason::CommandFailed: return "command-failed";
    case EndReason::Quit: return "quit";
    case EndReason::ScriptExhausted: return "script-exhausted";
    case EndReason::MaxSteps: return "max-steps";
    case EndReason::MaxTime: return "max-time";
    case EndReason::Signal: return "signal";
  }
  // Reached only by a value outside the enumerators, such as a cast number.
  return "none";
}

}  // namespace vantor::host
