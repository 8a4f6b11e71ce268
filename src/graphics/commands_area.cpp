// Screen areas: 'ES' defines one, 'EC' fills it (or the whole screen) and presents it.
#include "graphics/commands_area.h"

namespace vantor::graphics {
namespace {

// The six arguments are read in script order, and the overrun test comes before the table is
// touched, so a command cut short defines nothing.
bool define(AreaContext& c) {
  script::ScenarioReader& r = c.reader;
  uint16_t n = r.evaluate();
  uint16_t colour = r.evaluate();
  uint16_t x = r.evaluate();
  uint16_t y = r.evaluate();
  uint16_t w = r.evaluate();
  uint16_t h = r.evaluate();
  if (r.overrun()) return false;
  // Just the low byte of the colour is kept: 0x1FF is stored as 0xFF.
  c.areas.set(n, static_cast<uint8_t>(colour & 0xFF), x, y, w, h);
  return true;
}

bool fill(AreaContext& c) {
  uint16_t n = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  c.areas.fill(n, c.screens.context());
  return true;
}

using R = script::Rows<AreaContext>;
// The operand letters must match what the handler reads: six expressions for 'ES', one for 'EC'.
constexpr script::CommandForm kRows[] = {
    R::form<&define>('E', 'S', "eeeeee", "area n := colour c, rectangle x, y, w, h"),
    R::form<&fill>('E', 'C', "e", "fill area n with its colour (0: the visible screen with colour 0) and present it"),
};

}  // namespace

script::FamilyRows<AreaContext> areaRows() { return {kRows}; }

}  // namespace vantor::graphics
