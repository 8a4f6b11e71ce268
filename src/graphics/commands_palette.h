// The palette family 'P': colours, picture options, fades.
#pragma once

#include "graphics/picture_loader.h"
#include "graphics/screen_owner.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "script/command_table.h"
#include "script/player_input.h"
#include "script/scenario_reader.h"

namespace vantor::graphics {

struct PaletteContext {
  script::ScenarioReader& reader;
  ScreenOwner& screens;
  // 'PC', 'PD' and 'PN' set the picture options.
  PictureLoader& pictures;
  // The fades start their thread and poll input until it ends.
  script::PlayerInput& input;
  platform::Sync& sync;
  platform::Clock& clock;
};

script::FamilyRows<PaletteContext> paletteRows();

}  // namespace vantor::graphics
