// The flow family: '!', '{', '@', '>', '\\', '<', '~', '%', '&' and 'O'.
#pragma once

#include <cstdint>

#include "script/call_stack.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"

namespace vantor::core {

struct FlowContext {
  script::ScenarioReader& reader;
  script::CallStack& callStack;
  // The value '~' 0 returns with and '~' 0xFFFF fetches.
  uint16_t& pageReturnValue;
};

script::FamilyRows<FlowContext> flowRows();

}  // namespace vantor::core
