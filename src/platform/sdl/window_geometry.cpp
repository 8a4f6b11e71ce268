#include "platform/sdl/window_geometry.h"

#include <algorithm>
#include <cstdint>

namespace vantor::platform {

int chooseScale(int requested, Size image, Size usable) {
  if (requested > 0) return requested;
  if (image.width <= 0 || image.height <= 0) return 1;
  int byWidth = usable.width / image.width;
  int byHeight = usable.height / image.height;
  return std::max(1, std::min(byWidth, byHeight));
}

Placement placeImage(Size image, Size output, bool integerOnly) {
  Placement placement;
  if (image.width <= 0 || image.height <= 0 || output.width <= 0 || output.height <= 0) return placement;
  int64_t width = 0;
  int64_t height = 0;
  int factor = std::min(output.width / image.width, output.height / image.height);
  if (integerOnly && factor >= 1) {
    width = static_cast<int64_t>(image.width) * factor;
    height = static_cast<int64_t>(image.height) * factor;
  } else if (static_cast<int64_t>(output.width) * image.height <= static_cast<int64_t>(output.height) * image.width) {
    // The width limits: full width, height in proportion.
    width = output.width;
    height = static_cast<int64_t>(output.width) * image.height / image.width;
  } else {
    height = output.height;
    width = static_cast<int64_t>(output.height) * image.width / image.height;
  }
  placement.width = static_cast<int>(std::max<int64_t>(width, 1));
  placement.height = static_cast<int>(std::max<int64_t>(height, 1));
  placement.x = (output.width - placement.width) / 2;
  placement.y = (output.height - placement.height) / 2;
  return placement;
}

ImagePoint mapToImage(int outputX, int outputY, const Placement& placement, Size image) {
  ImagePoint point;
  if (placement.width <= 0 || placement.height <= 0 || image.width <= 0 || image.height <= 0) return point;
  auto axis = [](int position, int origin, int extent, int size) {
    int64_t offset = static_cast<int64_t>(position) - origin;
    // Floor division, so that points left of the image clamp to 0.
    int64_t scaled = offset * size;
    int64_t value = scaled >= 0 ? scaled / extent : -((-scaled + extent - 1) / extent);
    return static_cast<int>(std::clamp<int64_t>(value, 0, size - 1));
  };
  point.x = axis(outputX, placement.x, placement.width, image.width);
  point.y = axis(outputY, placement.y, placement.height, image.height);
  return point;
}

}  // namespace vantor::platform
