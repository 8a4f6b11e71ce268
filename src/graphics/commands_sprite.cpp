// Sprite animation 'VA' and the rows of the whole 'V' family. The sprites
// are the current screen's sprite facet; before the screen exists the
// forms read their operands and do nothing.
#include <algorithm>
#include <array>

#include "graphics/commands_sprite.h"
#include "graphics/graphics_context.h"

namespace vantor::graphics {
namespace {

// Returns the whole context, since callers need its sprites, window and drawing lock. Null stands
// both for no context and for one whose screen is not created.
GraphicsContext* screenOf(SpriteContext& c) {
  GraphicsContext* context = c.screens.context();
  return context != nullptr && context->created() ? context : nullptr;
}

// The sprite thread presents to the screen's window and draws under the
// lock that presenting and the palette take.
SpriteRuntime runtimeOf(SpriteContext& c, GraphicsContext& g) {
  // Holds addresses and owns nothing, so the sync, the clock and the lock have to outlive a sprite
  // started with them.
  return {&c.sync, &c.clock, g.window(), &g.screen().drawingLock()};
}

// 'VA' 0: mode 0 stops (p = 0 puts the background back), 1 starts, 2
// starts and waits for the end of the move, 3 the same but a key ends the
// wait and stops the sprite where it is.
bool startOrStop(SpriteContext& c) {
  script::ScenarioReader& r = c.reader;
  const int i = r.evaluate();
  const int mode = r.evaluate();
  const int p = r.evaluate();
  // All three operands are read before the mode is judged, and a mode above 3 fails even before
  // the screen exists.
  if (r.overrun() || mode > 3) return false;
  GraphicsContext* g = screenOf(c);
  if (g == nullptr) return true;
  SpriteFacet& sprites = g->sprites();
  const SpriteRuntime runtime = runtimeOf(c, *g);
  if (mode == 0) {
    // The second argument asks for the background to be restored; the key path below passes false
    // and so leaves the sprite's picture standing.
    sprites.stop(i, p == 0, runtime);
    return true;
  }
  if (mode == 1) {
    sprites.start(i, p, runtime);
    return true;
  }
  // The waiting modes raise a p below 1 to 1, so 0 starts a single step; mode 1 hands p on as it
  // is.
  sprites.start(i, std::max(p, 1), runtime);
  // Waits until the sprite is no longer active. A key can end the wait in mode 3 alone; after a
  // normal end the sprite is already inactive, so no stop follows.
  const script::PollResult polled = script::pollUntil(c.input, [&] { return !sprites.active(i); }, mode == 3);
  // On quitting the sprite is left to the screen's release.
  if (polled.end == script::PollEnd::Quit) return false;
  if (polled.end == script::PollEnd::Key) sprites.stop(i, false, runtime);
  return true;
}

// 'VA' 1 to 8: the sprite's settings.
bool setting(SpriteContext& c, uint8_t s) {
  script::ScenarioReader& r = c.reader;
  const int i = r.evaluate();
  const int a = r.evaluate();
  const int b = r.evaluate();
  // The eight settings share one shape of three expressions, so they are read once here and given
  // their meaning by the switch.
  if (r.overrun()) return false;
  GraphicsContext* g = screenOf(c);
  if (g == nullptr) return true;
  SpriteFacet& sprites = g->sprites();
  switch (s) {
    case 1: sprites.setPosition(i, a, b); break;
    case 2: sprites.setEnd(i, a, b); break;
    case 3: sprites.setCellSize(i, a, b); break;
    // The period comes in units of 10 ms: b = 5 passes 50.
    case 4: sprites.setFrames(i, a, b * 10); break;
    case 5: sprites.setSheet(i, a, b); break;
    case 6: sprites.setSaveArea(i, a, b); break;
    case 7: sprites.setDrawMode(i, a, b); break;
    // Reached for 8 alone, as animate passes on 1 to 8.
    default: sprites.setLayout(i, a, b); break;
  }
  return true;
}

// 'VA' 10 (active, steps done) and 11 (position): two variables, each
// followed by a byte that is skipped.
bool readBack(SpriteContext& c, uint8_t s) {
  script::ScenarioReader& r = c.reader;
  const int i = r.evaluate();
  std::array<script::VariableAddress, 2> targets{};
  for (script::VariableAddress& target : targets) {
    // The overrun test covers the read of i on the first pass and the skipped byte after the first
    // variable on the second.
    if (r.overrun() || !r.readVariable(true, target)) return false;
    r.readByte();
  }
  // Covers the byte after the second variable, which the loop does not test.
  if (r.overrun()) return false;
  // Both variables are set to 0 when there is no screen.
  int a = 0;
  int b = 0;
  if (GraphicsContext* g = screenOf(c)) {
    SpriteFacet& sprites = g->sprites();
    if (s == 10) {
      a = sprites.active(i) ? 1 : 0;
      b = sprites.stepsDone(i);
    } else {
      sprites.currentPosition(i, a, b);
    }
  }
  // Written after all reads have succeeded, so a cut-off command changes neither variable. A
  // negative coordinate wraps: -1 is stored as 65535.
  r.variables().set(targets[0], static_cast<uint16_t>(a));
  r.variables().set(targets[1], static_cast<uint16_t>(b));
  return true;
}

bool animate(SpriteContext& c) {
  const uint8_t s = c.reader.readByte();
  if (c.reader.overrun()) return false;
  if (s == 0) return startOrStop(c);
  if (s >= 1 && s <= 8) return setting(c, s);
  if (s == 10 || s == 11) return readBack(c, s);
  // 9 and values above 11 fail before any operand is read.
  return false;
}

using R = script::Rows<SpriteContext>;
// One table serves the family: 'VA' goes to animate above, the other codes to the map functions
// declared in the header. The selected rows give the operands for one selecting byte, which may be
// a number or a letter, as in 'VI' with C and P. The handlers do the reading themselves, so their
// reads and these strings must agree.
constexpr script::CommandForm kRows[] = {
    R::form<&animate>('V', 'A', "k", "sprite animation: 0 start/stop, 1-8 settings, 10 and 11 read back"),
    R::selected('V', 'A', "eee", "sprite i: mode 0 stop (p = 0 restores the background), 1 start p steps, "
                                 "2 start and wait, 3 start and wait until a key", 0),
    R::selected('V', 'A', "eee", "sprite i starts and stands at x, y", 1),
    R::selected('V', 'A', "eee", "sprite i moves to x, y", 2),
    R::selected('V', 'A', "eee", "sprite i is w x h pixels", 3),
    R::selected('V', 'A', "eee", "sprite i has count frames of period x 10 ms", 4),
    R::selected('V', 'A', "eee", "sprite i's frame 0 lies at x, y", 5),
    R::selected('V', 'A', "eee", "sprite i keeps its background at x, y", 6),
    R::selected('V', 'A', "eee", "sprite i draws opaque (0), keyed (1) or blended (2) with key colour k", 7),
    R::selected('V', 'A', "eee", "sprite i's frames: order 1 down the columns, perRow a row (0 one row)", 8),
    R::selected('V', 'A', "eVV", "a = 1 while sprite i moves, b = its steps done", 10),
    R::selected('V', 'A', "eVV", "a, b = sprite i's position", 11),
    R::form<&mapFill>('V', 'B', "eeeeeee", "cells x, y, w, h of a layer's plane = value"),
    R::form<&mapCreate>('V', 'C', "eeeeeee", "create the map: layers, screen x, y, width, height, cell width, height"),
    R::form<&mapDrawWindow>('V', 'E', "eeeeee", "draw map cells x, y, w, h at the map's place (outside tile, changed only)"),
    R::form<&mapDrawAll>('V', 'F', "", "draw the changed cells of the map (every cell after 'VX' 3)"),
    R::form<&mapGetCell>('V', 'G', "eeee", "v0 = the cell of layer, plane at x, y (65535 when there is none)"),
    R::form<&mapStepFill>('V', 'H', "eeeeee", "distances: steps of a w x h unit from x, y within the budget"),
    R::form<&mapMark>('V', 'I', "k", "mark for redrawing: C cells, P pixels"),
    R::selected('V', 'I', "eeee", "mark cells x, y, w, h of every layer for redrawing", 'C'),
    R::selected('V', 'I', "eeee", "mark the cells a pixel rectangle from the map's place touches", 'P'),
    R::form<&mapCostFill>('V', 'J', "eeee", "distances: least cost from x, y within the budget"),
    R::form<&mapSheet>('V', 'P', "eeeeee", "a layer's tile sheet: x, y, columns, rows, key colour"),
    R::form<&mapReadPlane>('V', 'R', "eeV", "a layer's plane = the variables from v, row by row"),
    R::form<&mapSetCell>('V', 'S', "eeeee", "the cell of layer, plane at x, y = value"),
    R::form<&mapCopy>('V', 'T', "eeeeeeeeee", "copy cells sx, sy, w, h of a plane to dx, dy of another"),
    R::form<&mapVisible>('V', 'V', "ee", "a layer is shown when flag is not 0"),
    R::form<&mapWritePlane>('V', 'W', "eeV", "the variables from v = a layer's plane, row by row"),
    R::form<&mapLayerSetting>('V', 'X', "eeee", "s 0: sheet position, 1: sheet size, 2: key of layer a; 3: draw all next"),
    R::form<&mapSetting>('V', 'Z', "k", "0, 1 a layer's skipped tile; 2 the map's place; 3 its cell size"),
    R::selected('V', 'Z', "ee", "layer a draws every tile", 0),
    R::selected('V', 'Z', "ee", "layer a leaves tile b out", 1),
    R::selected('V', 'Z', "ee", "the map's cell 0, 0 lies at x, y", 2),
    R::selected('V', 'Z', "ee", "the map's cells are w x h pixels", 3),
};

}  // namespace

script::FamilyRows<SpriteContext> spriteRows() { return {kRows}; }

}  // namespace vantor::graphics
