// The picture families: 'G' (pictures) and 'J' (picture placement).
#pragma once

#include "graphics/picture_loader.h"
#include "graphics/screen_owner.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"

namespace vantor::graphics {

struct PictureContext {
  script::ScenarioReader& reader;
  PictureLoader& pictures;
  ScreenOwner& screens;
};

script::FamilyRows<PictureContext> pictureRows();

}  // namespace vantor::graphics
