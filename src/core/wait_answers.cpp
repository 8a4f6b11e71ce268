/*
 * Supplies a default input line for each wait until the limit is reached or a wait has no answer;
 * an empty string means none.
 */
#include "core/wait_answers.h"

#include <cstring>

#include "core/end_state.h"
#include "core/scenario_decoder.h"

namespace vantor::core {

std::string WaitAnswers::next(const ScenarioDecoder& decoder, platform::AwaitedInput awaited) {
  if (given_ >= settings_.limit) return {};
  int unused = 0;
  int* enters = &unused;
  if (awaited == platform::AwaitedInput::PlayerWait) {
    if (std::strcmp(waitingFor(decoder), "menu") == 0) return {};
    const script::ScenarioReader& reader = decoder.reader();
    // The count is kept per page and position, so a later visit to the same key wait continues
    // from it.
    enters = &entersAt_[{reader.currentPage(), reader.position()}];
  }
  std::string line = platform::defaultAnswerLine(settings_, awaited, *enters);
  if (line.empty()) return {};
  // Counted after the empty check, so a wait without an answer uses up nothing of the limit.
  ++given_;
  return line;
}

}  // namespace vantor::core
