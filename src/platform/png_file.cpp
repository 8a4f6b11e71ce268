/*
 * Encodes pixel buffers as 8-bit RGB PNG files with libpng and stdio. Packed 32-bit pixels are
 * first unpacked to three bytes each and then take the same path as plain RGB. The buffer is
 * checked against the dimensions before the file is opened, so a refused call leaves an existing
 * file as it was.
 */
#include "platform/png_file.h"

#include <png.h>

#include <cstdio>

namespace vantor::platform {

bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports an error by jumping back here with a nonzero value; `ok` then stays false and
  // the cleanup below still runs.
  if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  // Buffered bytes may be written only now, so a failed close fails the call.
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

bool writeXrgbPng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return false;
  }
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  // The top byte is dropped: 0x00FF8040 becomes FF, 80, 40.
  for (uint32_t p : pixels) {
    rgb.push_back(static_cast<uint8_t>(p >> 16));
    rgb.push_back(static_cast<uint8_t>(p >> 8));
    rgb.push_back(static_cast<uint8_t>(p));
  }
  return writeRgbPng(path, width, height, rgb);
}

}  // namespace vantor::platform
