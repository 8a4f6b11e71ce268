// A rectangle cut out of a window frame (the screen image inside a larger
// full-screen client).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window.h"

namespace vantor::host {

// Keeps the `width` × `height` pixels at (x, y) of the frame, when that
// rectangle lies inside it; otherwise (or without memory for the copy)
// the frame stays whole.
void cutToRect(std::vector<uint32_t>& pixels, platform::Size& size, int x, int y, int width, int height);

}  // namespace vantor::host
