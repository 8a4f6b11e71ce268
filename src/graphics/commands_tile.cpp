// The tile map's forms of 'V': creation, cells and planes, layer settings,
// drawing, redraw marks and the two range fills. Every form whose operands
// read completely succeeds, whatever the map makes of them, except 'VC'
// when no map can be made and the selectors outside the table.
#include <algorithm>
#include <span>

#include "graphics/commands_sprite.h"
#include "graphics/graphics_context.h"
#include "script/variable_run.h"

namespace vantor::graphics {
namespace {

// Reads n expressions; false when the page ended first.
template <size_t N>
bool readAll(script::ScenarioReader& r, std::array<int, N>& values) {
  for (int& v : values) v = r.evaluate();
  return !r.overrun();
}

// A form of n expressions: reads them, then applies them to the map.
template <size_t N, typename Apply>
bool withOperands(SpriteContext& c, Apply&& apply) {
  std::array<int, N> a{};
  if (!readAll(c.reader, a)) return false;
  apply(a);
  return true;
}

// The screen the map draws on, under its drawing lock (the sprite thread
// draws there too); nothing before the screen exists.
template <typename Draw>
void drawOnScreen(SpriteContext& c, Draw&& draw) {
  GraphicsContext* context = c.screens.context();
  if (context == nullptr || !context->created()) return;
  ScreenSurface& screen = context->screen();
  const platform::LockGuard drawing(screen.drawingLock());
  draw(screen, context->window());
}

// 'VR' and 'VW': the layer, the plane and the first of the variables.
bool planeOperands(SpriteContext& c, int& layer, int& plane, script::VariableAddress& v) {
  script::ScenarioReader& r = c.reader;
  layer = r.evaluate();
  plane = r.evaluate();
  return !r.overrun() && r.readVariableWithEnd(true, v);
}

}  // namespace

bool mapCreate(SpriteContext& c) {
  std::array<int, 7> a{};
  if (!readAll(c.reader, a)) return false;
  return c.map.create(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
}

bool mapFill(SpriteContext& c) {
  return withOperands<7>(c, [&](const auto& a) {
    c.map.fillRect(a[0], a[1], a[2], a[3], a[4], a[5], static_cast<uint16_t>(a[6]));
  });
}

bool mapCopy(SpriteContext& c) {
  return withOperands<10>(c, [&](const auto& a) {
    c.map.copyBlock(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
  });
}

bool mapSetCell(SpriteContext& c) {
  return withOperands<5>(c, [&](const auto& a) {
    c.map.setCell(a[0], a[1], a[2], a[3], static_cast<uint16_t>(a[4]));
  });
}

bool mapGetCell(SpriteContext& c) {
  return withOperands<4>(c, [&](const auto& a) { c.reader.setResult(c.map.cell(a[0], a[1], a[2], a[3])); });
}

bool mapReadPlane(SpriteContext& c) {
  int layer = 0;
  int plane = 0;
  script::VariableAddress v;
  if (!planeOperands(c, layer, plane, v)) return false;
  script::VariableRun run(c.reader.variables(), v, static_cast<uint32_t>(c.map.cellCount()));
  c.map.readPlane(layer, plane, std::span<const uint16_t>(run.begin(), run.size()));
  return true;
}

bool mapWritePlane(SpriteContext& c) {
  int layer = 0;
  int plane = 0;
  script::VariableAddress v;
  if (!planeOperands(c, layer, plane, v)) return false;
  script::VariableRun run(c.reader.variables(), v, static_cast<uint32_t>(c.map.cellCount()));
  c.map.writePlane(layer, plane, std::span<uint16_t>(run.begin(), run.size()));
  return true;
}

bool mapSheet(SpriteContext& c) {
  return withOperands<6>(c, [&](const auto& a) { c.map.setSheet(a[0], a[1], a[2], a[3], a[4], a[5]); });
}

bool mapVisible(SpriteContext& c) {
  return withOperands<2>(c, [&](const auto& a) { c.map.setVisible(a[0], a[1] != 0); });
}

// 'VX': s = 0 sheet position, 1 sheet size, 2 key, 3 a full redraw next.
bool mapLayerSetting(SpriteContext& c) {
  const int s = c.reader.evaluate();
  if (c.reader.overrun() || s > 3) return false;
  std::array<int, 3> a{};
  if (!readAll(c.reader, a)) return false;
  switch (s) {
    case 0: c.map.setSheetPosition(a[0], a[1], a[2]); break;
    case 1: c.map.setSheetSize(a[0], a[1], a[2]); break;
    case 2: c.map.setKey(a[0], a[1]); break;
    default: c.map.requestFullRedraw(); break;
  }
  return true;
}

// 'VZ': s = 0 and 1 the layer's skipped tile, 2 the screen position, 3 the cell size.
bool mapSetting(SpriteContext& c) {
  const uint8_t s = c.reader.readByte();
  if (c.reader.overrun() || s > 3) return false;
  std::array<int, 2> a{};
  if (!readAll(c.reader, a)) return false;
  switch (s) {
    case 0: c.map.setSkip(a[0], false, 0); break;
    case 1: c.map.setSkip(a[0], true, a[1]); break;
    case 2: c.map.setScreenPosition(a[0], a[1]); break;
    default: c.map.setCellSize(a[0], a[1]); break;
  }
  return true;
}

// 'VIC' (cells) and 'VIP' (pixels from the map's screen position).
bool mapMark(SpriteContext& c) {
  const uint8_t s = c.reader.readByte();
  if (c.reader.overrun() || (s != 'C' && s != 'P')) return false;
  std::array<int, 4> a{};
  if (!readAll(c.reader, a)) return false;
  if (s == 'C') c.map.markCells(a[0], a[1], a[2], a[3]);
  else c.map.markPixels(a[0], a[1], a[2], a[3]);
  return true;
}

bool mapDrawWindow(SpriteContext& c) {
  std::array<int, 6> a{};
  if (!readAll(c.reader, a)) return false;
  drawOnScreen(c, [&](ScreenSurface& screen, host::WindowHandle* window) {
    c.map.drawWindow(screen, window, a[0], a[1], a[2], a[3], a[4], a[5] != 0);
  });
  return true;
}

bool mapDrawAll(SpriteContext& c) {
  drawOnScreen(c, [&](ScreenSurface& screen, host::WindowHandle* window) { c.map.drawAll(screen, window); });
  return true;
}

bool mapStepFill(SpriteContext& c) {
  return withOperands<6>(c, [&](const auto& a) { c.map.stepRangeFill(a[0], a[1], a[2], a[3], a[4], a[5]); });
}

bool mapCostFill(SpriteContext& c) {
  return withOperands<4>(c, [&](const auto& a) { c.map.costRangeFill(a[0], a[1], a[2], a[3]); });
}

}  // namespace vantor::graphics
