// The system families: 'Z' (window and font settings, random numbers,
// clocks and timers, debug boxes, machine facts, the end of the run) and
// 'Y' (message-window reset, clearing variables, timed waits, random
// numbers).
#pragma once

#include "core/random_generator.h"
#include "core/timers.h"
#include "graphics/picture_loader.h"
#include "graphics/screen_owner.h"
#include "input/input_state.h"
#include "input/selection_menu.h"
#include "platform/platform.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"
#include "text/message_window.h"
#include "text/text_facet.h"

namespace vantor::core {

struct SystemContext {
  script::ScenarioReader& reader;
  text::MessageWindow& messageWindow;
  input::SelectionMenu& selectionWindow;
  text::TextFacet& facet;
  // 'ZG' (the view counter) and 'ZC' 0 (the planar bank override).
  graphics::PictureLoader& pictures;
  graphics::ScreenOwner& screens;
  // 'ZI', 'ZZ' 0, and the timed wait of 'Y' 3.
  input::InputState& input;
  RandomGenerator& random;
  Timers& timers;
  platform::Platform& platform;
  // The desktop when the engine started ('ZZ' 9).
  platform::Size desktopAtStart;
  int desktopDepthAtStart;
  // 'Y' 3 with 10 000 / 10 001: whether input ends a timed wait.
  bool& waitCancel;
};

script::FamilyRows<SystemContext> systemRows();

}  // namespace vantor::core
