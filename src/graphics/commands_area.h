// The screen-area family 'E'.
#pragma once

#include "graphics/picture_areas.h"
#include "graphics/screen_owner.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"

namespace vantor::graphics {

// Holds references only, so the reader, the area table and the screen owner must outlive it.
struct AreaContext {
  script::ScenarioReader& reader;
  AreaTable& areas;
  ScreenOwner& screens;
};

// The rows refer to a constant table, so nothing is built at run time.
script::FamilyRows<AreaContext> areaRows();

}  // namespace vantor::graphics
