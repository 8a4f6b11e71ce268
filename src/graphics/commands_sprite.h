// The tile-map and sprite family 'V': the map's cells, layers, drawing and
// range fills (commands_tile.cpp), and the sprite animation 'VA'
// (commands_sprite.cpp).
#pragma once

#include "graphics/screen_owner.h"
#include "graphics/tile_map.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "script/command_table.h"
#include "script/player_input.h"
#include "script/scenario_reader.h"

namespace vantor::graphics {

struct SpriteContext {
  script::ScenarioReader& reader;
  TileMap& map;
  // The screen the map and the sprites draw on, with its sprite facet.
  ScreenOwner& screens;
  // 'VA' 0 waits for a sprite's move by polling input; the sprite thread
  // runs on the engine's threads and clock.
  script::PlayerInput& input;
  platform::Sync& sync;
  platform::Clock& clock;
};

script::FamilyRows<SpriteContext> spriteRows();

// The map's forms ('VB' to 'VZ' without 'VA').
bool mapCreate(SpriteContext& c);
bool mapFill(SpriteContext& c);
bool mapCopy(SpriteContext& c);
bool mapSetCell(SpriteContext& c);
bool mapGetCell(SpriteContext& c);
bool mapReadPlane(SpriteContext& c);
bool mapWritePlane(SpriteContext& c);
bool mapSheet(SpriteContext& c);
bool mapVisible(SpriteContext& c);
bool mapLayerSetting(SpriteContext& c);
bool mapSetting(SpriteContext& c);
bool mapMark(SpriteContext& c);
bool mapDrawWindow(SpriteContext& c);
bool mapDrawAll(SpriteContext& c);
bool mapStepFill(SpriteContext& c);
bool mapCostFill(SpriteContext& c);

}  // namespace vantor::graphics
