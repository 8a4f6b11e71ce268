// Writes the demo game's pictures, drawn procedurally, as ACG.QRC:
//   1  PM 8-bit, 160 x 100 at (16, 16): rings in palette entries 16 to 223
//   2  PM 16-bit with alpha, 160 x 100 at (200, 16): a colour field in a soft disc
//   3  planar 16-colour, 160 x 100 at (384, 16), bank 14 (entries 224 to 239): a checker
//   4  bitmap, 8 bits, 160 x 100: bands in the same palette as picture 1
//   5  bitmap, 24 bits, 160 x 100: a colour ramp
// Usage: make_pictures OUTPUT_DIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "archive/picture_writer.h"
#include "testkit/game_builder.h"

namespace {

using namespace vantor;

constexpr int kWidth = 160;
constexpr int kHeight = 100;

// Entries 16..223 a hue ramp, 224..239 the planar colours.
archive::Palette256 demoPalette() {
  archive::Palette256 palette{};
  for (int i = 16; i < 224; ++i) {
    int t = i - 16;  // 0..207
    palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(255 - t), static_cast<uint8_t>(t * 255 / 207),
                                       static_cast<uint8_t>(t < 104 ? t * 2 : (207 - t) * 2)};
  }
  for (int i = 0; i < 16; ++i) {
    auto level = [](int v) { return static_cast<uint8_t>(v * 17); };
    palette[static_cast<size_t>(224 + i)] = {level(i & 1 ? 15 : 3), level(i & 2 ? 12 : 2), level(i & 4 ? 15 : i)};
  }
  return palette;
}

int ringIndex(int x, int y) {
  int dx = x - kWidth / 2;
  int dy = y - kHeight / 2;
  return 16 + (dx * dx + dy * dy) / 24 % 208;
}

std::vector<uint8_t> pm8() {
  archive::Pm8Picture picture{16, 16, kWidth, kHeight, 0x3FFE, {}, demoPalette()};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture.indices.push_back(static_cast<uint8_t>(ringIndex(x, y)));
  }
  return archive::writePm8(picture);
}

std::vector<uint8_t> pm16() {
  archive::Pm16Picture picture{200, 16, kWidth, kHeight, {}, {}};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      int r = x * 31 / (kWidth - 1);
      int g = y * 63 / (kHeight - 1);
      int b = 31 - r;
      picture.pixels.push_back(static_cast<uint16_t>(r << 11 | g << 5 | b));
      int dx = x - kWidth / 2;
      int dy = (y - kHeight / 2) * 8 / 5;
      int d = dx * dx + dy * dy;  // 0 at the centre, 6400 at the rim
      picture.alpha.push_back(static_cast<uint8_t>(d >= 6400 ? 0 : d <= 3600 ? 255 : (6400 - d) * 255 / 2800));
    }
  }
  return archive::writePm16(picture);
}

std::vector<uint8_t> planar() {
  archive::PlanarPicture picture;
  picture.xUnits = 48;
  picture.y = 16;
  picture.widthUnits = kWidth / 8;
  picture.height = kHeight;
  picture.bank = 14;
  archive::Palette256 palette = demoPalette();
  for (int i = 0; i < 16; ++i) {
    const archive::Rgb& c = palette[static_cast<size_t>(224 + i)];
    picture.colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(c.red / 17), static_cast<uint8_t>(c.green / 17),
                                               static_cast<uint8_t>(c.blue / 17)};
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture.values.push_back(static_cast<uint8_t>((x / 20 + y / 20 * 3) % 16));
  }
  return archive::writePlanar(picture);
}

std::vector<uint8_t> bitmap8() {
  archive::BitmapPicture picture{kWidth, kHeight, 8, {}, demoPalette()};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture.pixels.push_back(static_cast<uint8_t>(16 + (x + 2 * y) % 208));
  }
  return archive::writeBitmap(picture);
}

std::vector<uint8_t> bitmap24() {
  archive::BitmapPicture picture{kWidth, kHeight, 24, {}, {}};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      picture.pixels.push_back(static_cast<uint8_t>(x * 255 / (kWidth - 1)));
      picture.pixels.push_back(static_cast<uint8_t>((x + y) % 64 < 32 ? 200 : 40));
      picture.pixels.push_back(static_cast<uint8_t>(y * 255 / (kHeight - 1)));
    }
  }
  return archive::writeBitmap(picture);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_pictures OUTPUT_DIR\n", stderr);
    return 2;
  }
  testkit::VolumeEntries entries = {{1, pm8()}, {2, pm16()}, {3, planar()}, {4, bitmap8()}, {5, bitmap24()}};
  std::string error;
  std::filesystem::create_directories(argv[1]);
  if (!testkit::writeVolume(std::filesystem::path(argv[1]) / "ACG.QRC", entries, error)) {
    std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
