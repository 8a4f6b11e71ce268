// Default answers for a headless run whose input script is used up
// (platform::defaultAnswerLine). A selection menu, a file or network
// dialog, or the last of the answers allowed ends the run, as a used-up
// script does; the end state tells what it waited for.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/script_refill.h"

namespace vantor::core {

class ScenarioDecoder;

struct WaitAnswerSettings : platform::DefaultAnswers {
  uint64_t limit = 0;  // answers in all; 0: none (the run ends where the script does)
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
