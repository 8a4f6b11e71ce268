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
};

std::string endStateJson(const EndStateInput& input);

// Shift-JIS text as JSON string content: converted to UTF-8, a byte that
// does not convert written as \u00XX.
std::string sjisJsonContent(platform::TextCodec& codec, const std::string& sjis);

}  // namespace vantor::core
