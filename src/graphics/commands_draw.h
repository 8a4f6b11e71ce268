// The drawing family 'C': primitives and copies (commands_draw.cpp) and
// the transition copies 'CD' and 'CE' (commands_transition.cpp).
#pragma once

#include "graphics/screen_owner.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "script/command_table.h"
#include "script/player_input.h"
#include "script/scenario_reader.h"

namespace vantor::graphics {

struct DrawContext {
  script::ScenarioReader& reader;
  ScreenOwner& screens;
  // The transition copies start their thread and poll input until it ends.
  script::PlayerInput& input;
  platform::Sync& sync;
  platform::Clock& clock;
};

script::FamilyRows<DrawContext> drawRows();

// 'CD' and 'CE'.
bool transitionTransparent(DrawContext& c);
bool transitionOpaque(DrawContext& c);

}  // namespace vantor::graphics
