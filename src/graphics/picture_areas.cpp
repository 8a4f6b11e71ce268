/*
 * Stores numbered areas as inclusive corners and fills them through fillBox once the screen has
 * been created.
 */
#include "graphics/picture_areas.h"

#include "graphics/primitives.h"

namespace vantor::graphics {

void AreaTable::set(int n, uint8_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (n < 0 || n >= kAreas) return;
  // With x = 10 and w = 5 the corners are 10 and 14.
  areas_[static_cast<size_t>(n)] = {x, y, x + w - 1, y + h - 1, colour, true};
}

void AreaTable::fill(int n, GraphicsContext* graphics) const {
  if (n < 0 || n >= kAreas || graphics == nullptr || !graphics->created()) return;
  ScreenSurface& screen = graphics->screen();
  if (n == 0) {
    const Rect& visible = screen.visibleRect();
    // The visible rectangle's right and bottom are exclusive, while fillBox is given inclusive
    // corners, hence the − 1.
    fillBox(screen, visible.left, visible.top, visible.right - 1, visible.bottom - 1, 0, graphics->window());
  } else {
    const Area& area = areas_[static_cast<size_t>(n)];
    if (!area.defined) return;
    fillBox(screen, area.x1, area.y1, area.x2, area.y2, area.colour, graphics->window());
  }
}

}  // namespace vantor::graphics
