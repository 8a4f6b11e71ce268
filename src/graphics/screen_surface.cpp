/*
 * Allocates the screen's alpha plane zero-filled, reporting exhausted memory or a surface without
 * pixels as false.
 */
#include "graphics/screen_surface.h"

#include <new>

namespace vantor::graphics {

bool ScreenSurface::allocateAlphaPlane() {
  try {
    alphaPlane_.assign(static_cast<size_t>(width()) * static_cast<size_t>(height()), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return !alphaPlane_.empty();
}

}  // namespace vantor::graphics
