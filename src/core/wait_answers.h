// Default answers for a headless run whose input script is used up: Enter
// at a key wait (the leave key once the same wait has had its Enters),
// the given text and number at their dialogs. A selection menu, a file
// or network dialog, or the last of the answers allowed ends the run, as
// a used-up script does; the end state tells what it waited for.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/script_refill.h"

namespace vantor::core {

class ScenarioDecoder;

struct WaitAnswerSettings {
  uint64_t limit = 0;                // answers in all; 0: none (the run ends where the script does)
  int keyRepeats = 3;                // Enters at one key wait before the leave key (0: never leave)
  std::string leaveKey = "Escape";   // a script key name
  std::string text = "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88";  // text dialogs (UTF-8)
  int64_t number = 1;                // number dialogs
};

class WaitAnswers {
 public:
  explicit WaitAnswers(WaitAnswerSettings settings) : settings_(std::move(settings)) {}

  // The next line of script for what `decoder` waits for, or "".
  std::string next(const ScenarioDecoder& decoder, platform::AwaitedInput awaited);

 private:
  WaitAnswerSettings settings_;
  uint64_t given_ = 0;
  std::map<std::pair<int, int64_t>, int> entersAt_;  // key wait (page, position) -> Enters given
};

}  // namespace vantor::core
