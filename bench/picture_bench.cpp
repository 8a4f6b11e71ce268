// Decoding and drawing full-screen pictures.
#include <benchmark/benchmark.h>

#include "archive/picture_decoder.h"
#include "archive/picture_writer.h"
#include "graphics/picture_drawer.h"

namespace {

using namespace vantor;

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// A picture with flat areas, gradients and stripes, as game pictures have.
archive::Pm16Picture scene16() {
  archive::Pm16Picture picture{0, 0, kWidth, kHeight, {}, {}};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint16_t p = y < 150 ? static_cast<uint16_t>(0x001F + (y / 8 << 5)) : static_cast<uint16_t>((x / 16 % 2) * 0xF800 + x);
      picture.pixels.push_back(p);
      picture.alpha.push_back(static_cast<uint8_t>(x < 320 ? 255 : x % 256));
    }
  }
  return picture;
}

archive::Pm8Picture scene8() {
  archive::Pm8Picture picture{0, 0, kWidth, kHeight, 0x7FFE, {}, archive::Palette256{}};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture.indices.push_back(static_cast<uint8_t>(y < 200 ? 16 + y / 20 : 16 + (x ^ y) % 200));
  }
  return picture;
}

graphics::PictureRecord recordOf(const archive::PictureDecoder& decoder) {
  const auto& pm = decoder.pm();
  return {archive::PictureFormat::Pm, pm.depth, pm.x, pm.y, pm.width, pm.height, pm.paletteMask, 0,
          pm.pixels, pm.alpha, pm.palette};
}

void BM_DecodePm8(benchmark::State& state) {
  auto bytes = archive::writePm8(scene8());
  archive::PictureDecoder decoder;
  for (auto _ : state) benchmark::DoNotOptimize(decoder.decodePicture(bytes, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_DecodePm8);

void BM_DecodePm16WithAlpha(benchmark::State& state) {
  auto bytes = archive::writePm16(scene16());
  archive::PictureDecoder decoder;
  for (auto _ : state) benchmark::DoNotOptimize(decoder.decodePicture(bytes, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_DecodePm16WithAlpha);

void BM_DrawPm16(benchmark::State& state) {
  auto bytes = archive::writePm16(scene16());
  archive::PictureDecoder decoder;
  decoder.decodePicture(bytes, true);
  graphics::PictureRecord record = recordOf(decoder);
  graphics::ScreenSurface screen;
  screen.create(nullptr, kWidth, kHeight, static_cast<int>(state.range(0)), true, graphics::DepthRule::Keep16);
  screen.allocateAlphaPlane();
  graphics::PictureDrawer drawer;
  int transparency = static_cast<int>(state.range(1));
  auto brightness = static_cast<uint8_t>(state.range(2));
  for (auto _ : state) {
    drawer.copyPictureAlpha(screen, record);
    benchmark::DoNotOptimize(drawer.blitPicture(screen, record, false, transparency, brightness));
  }
}
BENCHMARK(BM_DrawPm16)->Args({16, -1, 255})->Args({16, 256, 255})->Args({16, 256, 128})->Args({24, -1, 255})->Args({24, 256, 128});

void BM_EncodePm16(benchmark::State& state) {
  auto picture = scene16();
  for (auto _ : state) benchmark::DoNotOptimize(archive::writePm16(picture));
}
BENCHMARK(BM_EncodePm16);

}  // namespace

BENCHMARK_MAIN();
