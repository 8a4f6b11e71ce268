/*
 * Picks a display mode that holds a wanted size by one pass over the list, and falls back to the
 * image's own size when none does.
 */
#include "host/display_modes.h"

#include <cstdint>
#include <limits>

namespace vantor::host {

std::optional<platform::Size> chooseDisplayMode(const std::vector<platform::Size>& modes, platform::Size wanted,
                                                bool toApply) {
  // With `toApply`, a mode wider or higher than 9999 can never be chosen.
  const int64_t start = toApply ? 9999 : std::numeric_limits<uint32_t>::max();
  int64_t bestWidth = start;
  int64_t bestHeight = start;
  std::optional<platform::Size> best;
  for (const platform::Size& mode : modes) {
    if (mode.width < wanted.width || mode.height < wanted.height) continue;
    // Equality counts, so of two modes with the same size the later one is returned.
    if (mode.width <= bestWidth && mode.height <= bestHeight) {
      bestWidth = mode.width;
      bestHeight = mode.height;
      best = mode;
    }
  }
  return best;
}

platform::Size fullScreenSize(const std::vector<platform::Size>& modes, platform::Size image) {
  return chooseDisplayMode(modes, image, false).value_or(image);
}

}  // namespace vantor::host
