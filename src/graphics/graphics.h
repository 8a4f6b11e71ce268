// The graphics subsystem: surfaces, the palette, the game screen and its
// presenting, and the screen's owner.
#pragma once

#include "graphics/blend_table.h"
#include "graphics/geometry.h"
#include "graphics/graphics_context.h"
#include "graphics/palette_access.h"
#include "graphics/palette_state.h"
#include "graphics/screen_owner.h"
#include "graphics/screen_surface.h"
#include "graphics/surface.h"
