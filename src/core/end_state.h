// The end state of a run as one JSON object (--state-out).
#pragma once

#include <string>
#include <vector>

#include "host/run_control.h"
#include "platform/backend.h"
#include "platform/text_codec.h"

namespace vantor::core {

class ScenarioDecoder;

struct EndStateInput {
  const host::RunControl* run = nullptr;
  uint32_t nowTick = 0;
  const ScenarioDecoder* decoder = nullptr;  // null when start-up ended before it existed
  const std::vector<platform::BoxRecord>* boxes = nullptr;
  platform::TextCodec* codec = nullptr;
  // The lines of script given where the script was used up; null when
  // the run was not asked to answer.
  const std::vector<std::string>* answered = nullptr;
};

std::string endStateJson(const EndStateInput& input);

// What the run waits for where the script is used up: "menu", "text",
// "number" (the dialogs of 'MI'/'MJ' and 'NI') or else "key".
const char* waitingFor(const ScenarioDecoder& decoder);

// Shift-JIS text as JSON string content: converted to UTF-8, a byte that
// does not convert written as \u00XX.
std::string sjisJsonContent(platform::TextCodec& codec, const std::string& sjis);

}  // namespace vantor::core
