// The input family 'I': polls, key waits, keys, the mouse, text advance.
#pragma once

#include "host/host_window.h"
#include "input/input_state.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"

namespace vantor::input {

struct InputContext {
  script::ScenarioReader& reader;
  InputState& input;
  // The cursor shape, the pointer glide and the text-advance switch.
  host::HostWindow& host;
};

script::FamilyRows<InputContext> inputRows();

}  // namespace vantor::input
