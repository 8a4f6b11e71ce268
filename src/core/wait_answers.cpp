#include "core/wait_answers.h"

#include <cstring>

#include "core/end_state.h"
#include "core/scenario_decoder.h"

namespace vantor::core {

std::string WaitAnswers::next(const ScenarioDecoder& decoder, platform::AwaitedInput awaited) {
  if (given_ >= settings_.limit) return {};
  std::string line;
  switch (awaited) {
    case platform::AwaitedInput::Text:
      line = platform::scriptTextLine(settings_.text);
      break;
    case platform::AwaitedInput::Number:
      line = "number " + std::to_string(settings_.number);
      break;
    case platform::AwaitedInput::Network:
    case platform::AwaitedInput::File:
      return {};
    case platform::AwaitedInput::PlayerWait: {
      if (std::strcmp(waitingFor(decoder), "menu") == 0) return {};
      const script::ScenarioReader& reader = decoder.reader();
      int& enters = entersAt_[{reader.currentPage(), reader.position()}];
      const bool leave = settings_.keyRepeats > 0 && enters >= settings_.keyRepeats;
      ++enters;
      line = leave ? "key " + settings_.leaveKey : "key Enter";
      break;
    }
  }
  ++given_;
  return line;
}

}  // namespace vantor::core
