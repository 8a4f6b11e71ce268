// The call-stack family 'U', with 'UP' (placeholder boxes, and starting
// another program, which ends the run).
#pragma once

#include "platform/platform.h"
#include "script/call_stack.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"

namespace vantor::core {

struct CallStackContext {
  script::ScenarioReader& reader;
  script::CallStack& callStack;
  // 'UP': the boxes, the current directory and the program started.
  platform::Dialogs& dialogs;
  platform::Files& files;
  platform::Process& process;
  platform::TextCodec& codec;
};

script::FamilyRows<CallStackContext> callStackRows();

}  // namespace vantor::core
