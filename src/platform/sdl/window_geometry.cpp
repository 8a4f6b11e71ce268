/*
 * Pure arithmetic for fitting the game image into a window and converting points between the two.
 * The scale functions pick an integer factor for a framed window; placeImage() computes the
 * rectangle the image covers in the output, and the map functions use that rectangle to go from
 * output to image pixels and back. Nothing here keeps state or calls SDL.
 */
#include "platform/sdl/window_geometry.h"

#include <algorithm>
#include <cstdint>

namespace vantor::platform {

// Gives 1 even when the image does not fit or a size is empty, so callers can multiply and divide
// by it.
int largestScale(Size image, Size usable) {
  if (image.width <= 0 || image.height <= 0 || usable.width <= 0 || usable.height <= 0) return 1;
  int byWidth = usable.width / image.width;
  int byHeight = usable.height / image.height;
  return std::max(1, std::min(byWidth, byHeight));
}

// A request of 0 or less means the largest scale. When the usable size is unknown the request
// stands unlimited.
int chooseScale(int requested, Size image, Size usable) {
  const int largest = largestScale(image, usable);
  if (requested <= 0) return largest;
  if (usable.width <= 0 || usable.height <= 0) return requested;
  return std::min(requested, largest);
}

Placement placeImage(Size image, Size output, bool integerOnly) {
  Placement placement;
  if (image.width <= 0 || image.height <= 0 || output.width <= 0 || output.height <= 0) return placement;
  int64_t width = 0;
  int64_t height = 0;
  int factor = std::min(output.width / image.width, output.height / image.height);
  // With 640x400 in 600x600 the factor is 0, so even integer mode shrinks in proportion: the width
  // limits, giving 600x375 at y = 112.
  if (integerOnly && factor >= 1) {
    width = static_cast<int64_t>(image.width) * factor;
    height = static_cast<int64_t>(image.height) * factor;
  } else if (static_cast<int64_t>(output.width) * image.height <= static_cast<int64_t>(output.height) * image.width) {
    // The width limits: full width, height in proportion.
    width = output.width;
    height = static_cast<int64_t>(output.width) * image.height / image.width;
  } else {
    // The height limits: 640x400 in 1366x768 becomes 1228x768 at x = 69.
    height = output.height;
    width = static_cast<int64_t>(output.height) * image.width / image.height;
  }
  // At least one pixel each way, since the map functions divide by these.
  placement.width = static_cast<int>(std::max<int64_t>(width, 1));
  placement.height = static_cast<int>(std::max<int64_t>(height, 1));
  placement.x = (output.width - placement.width) / 2;
  placement.y = (output.height - placement.height) / 2;
  return placement;
}

namespace {

// Floor division, so that points left of the image stay left of it.
int64_t imageAxis(int position, int origin, int extent, int size) {
  // `extent` must be positive; the callers check it. At twofold size (extent 1280, size 640), one
  // pixel left of the origin gives -640 and so -1, where plain division would give 0, a pixel
  // inside.
  int64_t offset = static_cast<int64_t>(position) - origin;
  int64_t scaled = offset * size;
  return scaled >= 0 ? scaled / extent : -((-scaled + extent - 1) / extent);
}

int clampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Points outside go to the nearest edge pixel: right of a 640 wide image gives 639.
ImagePoint mapToImage(int outputX, int outputY, const Placement& placement, Size image) {
  ImagePoint point;
  if (placement.width <= 0 || placement.height <= 0 || image.width <= 0 || image.height <= 0) return point;
  point.x = static_cast<int>(std::clamp<int64_t>(imageAxis(outputX, placement.x, placement.width, image.width), 0,
                                                 image.width - 1));
  point.y = static_cast<int>(std::clamp<int64_t>(imageAxis(outputY, placement.y, placement.height, image.height), 0,
                                                 image.height - 1));
  return point;
}

// Negative results, or ones at or past the image size, tell the caller that the point is outside.
ImagePoint mapToImageUnclamped(int outputX, int outputY, const Placement& placement, Size image) {
  ImagePoint point;
  if (placement.width <= 0 || placement.height <= 0 || image.width <= 0 || image.height <= 0) return point;
  point.x = clampToInt(imageAxis(outputX, placement.x, placement.width, image.width));
  point.y = clampToInt(imageAxis(outputY, placement.y, placement.height, image.height));
  return point;
}

// Aiming at the centre makes the way back land on the same pixel: at twofold size and origin 0,
// pixel 10 gives 21, and 21 maps to 10. Points outside the image are not clamped to it.
ImagePoint mapToOutput(ImagePoint point, const Placement& placement, Size image) {
  ImagePoint out;
  if (image.width <= 0 || image.height <= 0) return out;
  auto axis = [](int value, int origin, int extent, int size) {
    // The centre of the pixel's cell: (value + 1/2) * extent / size.
    return clampToInt(origin + (static_cast<int64_t>(value) * 2 + 1) * extent / (2 * static_cast<int64_t>(size)));
  };
  out.x = axis(point.x, placement.x, placement.width, image.width);
  out.y = axis(point.y, placement.y, placement.height, image.height);
  return out;
}

}  // namespace vantor::platform
