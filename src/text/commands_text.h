// The text family: 'R', 'T', 'A', 'H' and 'B' (the message and selection
// windows' slots, cursor and key wait).
#pragma once

#include <string>

#include "graphics/screen_owner.h"
#include "host/host_window.h"
#include "script/command_table.h"
#include "script/player_input.h"
#include "script/scenario_reader.h"
#include "text/message_capture.h"
#include "text/message_window.h"
#include "text/text_facet.h"
#include "text/text_window.h"

namespace vantor::text {

struct TextContext {
  script::ScenarioReader& reader;
  graphics::ScreenOwner& screens;
  MessageWindow& messageWindow;
  TextWindow& selectionWindow;
  // The key-wait marker of 'A'.
  TextFacet& facet;
  // 'A' shows no marker while text advance is on.
  host::HostWindow& host;
  script::PlayerInput& input;
  MessageCapture& capture;
  // The message text collected for the next command ('H' appends to it).
  std::string& pendingText;
};

script::FamilyRows<TextContext> textRows();

}  // namespace vantor::text
