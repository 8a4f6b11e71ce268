/*
 * Moves pixels between PNG files and RgbaImage through libpng's simplified interface. Reading
 * takes the size from the file, allocates a zeroed image with makeImage and has libpng fill it;
 * writing checks the buffer against the size and hands libpng a plain pixel array. Failures return
 * false with a message that starts with the path.
 */
#include "testkit/picture_png.h"

#include <png.h>

#include <cstring>

namespace vantor::testkit {

RgbaImage makeImage(int width, int height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  return image;
}

bool readPng(const std::string& path, RgbaImage& image, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    error = path + ": " + png.message;
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  // Checked before the buffer exists: at the limit, 16384 × 16384 pixels of 4 bytes already take 1
  // GiB.
  if (png.width > 16384 || png.height > 16384) {
    png_image_free(&png);
    error = path + ": image too large";
    return false;
  }
  image = makeImage(static_cast<int>(png.width), static_cast<int>(png.height));
  // The row stride 0 means rows without padding, which is how RgbaImage::at indexes them.
  if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
    error = path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

bool writePng(const std::string& path, const RgbaImage& image, bool withAlpha, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    error = path + ": empty image";
    return false;
  }
  std::vector<uint8_t> rgb;
  const void* pixels = image.rgba.data();
  if (!withAlpha) {
    rgb.reserve(image.rgba.size() / 4 * 3);
    // Copies three bytes of each four, so 8 bytes of RGBA become 6 of RGB.
    for (size_t i = 0; i < image.rgba.size(); i += 4) rgb.insert(rgb.end(), image.rgba.begin() + i, image.rgba.begin() + i + 3);
    pixels = rgb.data();
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  if (png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr) == 0) {
    error = path + ": " + png.message;
    return false;
  }
  return true;
}

}  // namespace vantor::testkit
