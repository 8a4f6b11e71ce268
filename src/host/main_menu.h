// Menu 111 as the framed window and the full-screen strip show it, with
// the labels that follow the player switches.
#pragma once

#include "platform/menu.h"

namespace vantor::host {

struct MenuSwitches {
  bool joypadEnabled = false;
  bool textAdvance = false;
  bool mixerPresent = true;  // false: "ﾎﾞﾘｭｰﾑ" greyed
};

platform::Menu buildMainMenu(const MenuSwitches& switches);

// The labels of 40004 and 40005 for the switches.
const char* joypadLabel(bool enabled);
const char* textAdvanceLabel(bool on);

}  // namespace vantor::host
