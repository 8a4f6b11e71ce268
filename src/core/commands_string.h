// The string family: 'M' and 'X'.
#pragma once

#include <string>

#include "host/input_dialogs.h"
#include "host/host_window.h"
#include "host/run_control.h"
#include "platform/dialogs.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"
#include "text/message_capture.h"

namespace vantor::core {

struct StringContext {
  script::ScenarioReader& reader;
  // The message text collected for the next command ('X', 'MP' append to it).
  std::string& pendingText;
  // 'MG': the capture settings, and whether message text is shown at all.
  text::MessageCapture& capture;
  bool& messageDisplay;
  // 'MI', 'MJ' (null: every dialog is cancelled).
  host::InputDialogs*& inputDialogs;
  // 'MT' sets the title; a dialog ended by quitting ends the run.
  host::HostWindow& host;
  host::RunControl& run;
  platform::Dialogs& dialogs;
};

script::FamilyRows<StringContext> stringRows();

}  // namespace vantor::core
