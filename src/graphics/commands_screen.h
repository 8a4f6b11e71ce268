// The screen family 'W': viewport, re-created screen, presenting.
#pragma once

#include "graphics/screen_owner.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"

namespace vantor::graphics {

struct ScreenContext {
  script::ScenarioReader& reader;
  ScreenOwner& screens;
};

script::FamilyRows<ScreenContext> screenRows();

}  // namespace vantor::graphics
