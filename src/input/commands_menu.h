// The selection-menu family: '$' defines an item, ']' shows the items.
#pragma once

#include <string>

#include "graphics/screen_owner.h"
#include "host/host_window.h"
#include "input/input_state.h"
#include "input/selection_menu.h"
#include "platform/events.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"
#include "text/message_window.h"

namespace vantor::input {

struct MenuContext {
  script::ScenarioReader& reader;
  SelectionMenu& menu;
  // Cleared after a menu when its clear-after-menu switch is on.
  text::MessageWindow& messageWindow;
  graphics::ScreenOwner& screens;
  InputState& input;
  host::HostWindow& host;
  platform::EventPump& events;
  // The item's text is the message text between the two '$'; while
  // `defining`, the command reader keeps it back.
  std::string& pendingText;
  bool& defining;
};

script::FamilyRows<MenuContext> menuRows();

}  // namespace vantor::input
