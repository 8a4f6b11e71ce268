// Choosing the display mode for a wanted size: the smallest listed mode
// that holds it, as the full-screen window's logical size.
#pragma once

#include <optional>
#include <vector>

#include "platform/window.h"

namespace vantor::host {

// Goes through `modes` in order. A mode qualifies when it is at least as
// wide and as high as `wanted`; it replaces the best so far only when it is
// neither wider nor higher (640 × 400 replaces 640 × 480; 640 × 600 does
// not replace 800 × 480). Nothing when no mode qualifies.
// (Looking up and applying start from different bests, 9999 × 9999 and the
// largest number; `toApply` picks the first.)
std::optional<platform::Size> chooseDisplayMode(const std::vector<platform::Size>& modes, platform::Size wanted,
                                                bool toApply);

// The logical size of the full-screen window for a game image of `image`:
// the chosen mode, or the image itself when no mode holds it.
platform::Size fullScreenSize(const std::vector<platform::Size>& modes, platform::Size image);

}  // namespace vantor::host
