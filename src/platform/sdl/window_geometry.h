// Where the game image goes inside the window, and back: the integer scale
// of a framed window, the centred (letterboxed) placement in full-screen,
// and the mapping of pointer positions to game-image pixels.
#pragma once

#include "platform/window.h"

namespace vantor::platform {

struct Placement {
  int x = 0;  // output pixels
  int y = 0;
  int width = 0;
  int height = 0;
};

// The largest integer scale whose window fits `usable` (at least 1; 1
// when the desktop size is unknown).
int largestScale(Size image, Size usable);
// The integer scale of a framed window: `requested` > 0 as far as it fits
// (a window larger than the desktop would put its title bar off-screen),
// else the largest that fits.
int chooseScale(int requested, Size image, Size usable);

// The image centred in `output` as large as it fits with its aspect kept;
// with `integerOnly` the factor is a whole number when at least 1 fits.
Placement placeImage(Size image, Size output, bool integerOnly);

// A point of the output (pixels) as a pixel of the image, clamped to it.
struct ImagePoint {
  int x = 0;
  int y = 0;
};
ImagePoint mapToImage(int outputX, int outputY, const Placement& placement, Size image);
// The same without the clamp: a point left of the image, above it or in a
// letterbox border maps outside 0..size - 1 (floor division).
ImagePoint mapToImageUnclamped(int outputX, int outputY, const Placement& placement, Size image);
// A pixel of the image as the output point at the centre of its cell.
ImagePoint mapToOutput(ImagePoint point, const Placement& placement, Size image);

}  // namespace vantor::platform
