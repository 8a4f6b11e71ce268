// The numeric and array families: 'D' (array pages and bindings), 'N'
// (arithmetic over runs of variables, number input, floating-point
// registers), '#' and 'F' (data tables).
#pragma once

#include <string>

#include "core/float_registers.h"
#include "host/input_dialogs.h"
#include "host/host_window.h"
#include "host/run_control.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"

namespace vantor::core {

struct ArrayContext {
  script::ScenarioReader& reader;
  // 'NI', 'NT' (null: every dialog is cancelled).
  host::InputDialogs*& inputDialogs;
  // 'ND'; its 'H' appends to the message text collected for the next command.
  FloatRegisters& floatRegisters;
  std::string& pendingText;
  // A number dialog ended by quitting ends the run.
  host::HostWindow& host;
  host::RunControl& run;
};

script::FamilyRows<ArrayContext> arrayRows();

}  // namespace vantor::core
