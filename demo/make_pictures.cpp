// Writes the demo game's pictures, drawn procedurally, as ACG.QRC:
//   1  PM 8-bit, 160 x 100 at (16, 16): rings in palette entries 16 to 223
//   2  PM 16-bit with alpha, 160 x 100 at (200, 16): a colour field in a soft disc
//   3  planar 16-colour, 160 x 100 at (384, 16), bank 14 (entries 224 to 239): a checker
//   4  bitmap, 8 bits, 160 x 100: bands in the same palette as picture 1
//   5  bitmap, 24 bits, 160 x 100: a colour ramp
//   6  bitmap, 24 bits, 64 x 32: the tile sheet of the map scene (grass,
//      water, path, a tree on black) over two frames of a walker on black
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

// 16 x 16 cells: tiles in the top row, the walker's frames below; black
// (palette entry 0 on the screen) is the transparent colour of the tree and
// the walker.
std::vector<uint8_t> tileSheet() {
  constexpr int kCell = 16;
  archive::BitmapPicture picture{4 * kCell, 2 * kCell, 24, {}, {}};
  for (int y = 0; y < 2 * kCell; ++y) {
    for (int x = 0; x < 4 * kCell; ++x) {
      const int cell = y / kCell * 4 + x / kCell;
      const int u = x % kCell;
      const int v = y % kCell;
      int r = 0, g = 0, b = 0;
      auto set = [&](int red, int green, int blue) { r = red, g = green, b = blue; };
      const int dx = u - 8, dy = v - 6;
      switch (cell) {
        case 0:  // grass with darker tufts
          set(70, 150, 60);
          if ((u * 7 + v * 5) % 11 == 0) set(40, 110, 40);
          break;
        case 1:  // water with wave lines
          set(40, 90, 190);
          if ((v + (u / 4) % 2) % 5 == 0) set(120, 170, 230);
          break;
        case 2:  // a sandy path with pebbles
          set(200, 175, 120);
          if ((u * 3 + v * 7) % 13 == 0) set(150, 130, 90);
          break;
        case 3:  // a tree: a round crown on a trunk
          if (dx * dx + dy * dy <= 36) set(30, 120, 40);
          else if (u >= 7 && u <= 8 && v >= 11 && v <= 14) set(110, 70, 30);
          break;
        case 4:
        case 5: {  // the walker: head, red coat, legs apart or together
          const bool apart = cell == 4;
          if ((u - 8) * (u - 8) + (v - 3) * (v - 3) <= 4) set(240, 200, 160);
          else if (v >= 6 && v <= 10 && u >= 5 && u <= 10) set(210, 40, 40);
          else if (v >= 11 && v <= 14 && (apart ? (u == 5 || u == 10) : (u == 7 || u == 8))) set(40, 40, 90);
          break;
        }
        default:  // room for the background under the walker
          break;
      }
      picture.pixels.push_back(static_cast<uint8_t>(r));
      picture.pixels.push_back(static_cast<uint8_t>(g));
      picture.pixels.push_back(static_cast<uint8_t>(b));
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
  testkit::VolumeEntries entries = {{1, pm8()}, {2, pm16()}, {3, planar()}, {4, bitmap8()}, {5, bitmap24()}, {6, tileSheet()}};
  std::string error;
  std::filesystem::create_directories(argv[1]);
  if (!testkit::writeVolume(std::filesystem::path(argv[1]) / "ACG.QRC", entries, error)) {
    std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
