// What a fuzz target's last input led to, kept only when the replay driver
// asks (it compares the outcomes of the same input run in different
// orders); targets without lasting state leave it empty.
#pragma once

#include <string>

namespace vantor::fuzzing {

inline bool& recordingOutcomes() {
  static bool on = false;
  return on;
}

inline std::string& lastOutcome() {
  static std::string outcome;
  return outcome;
}

}  // namespace vantor::fuzzing
