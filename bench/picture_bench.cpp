// Decoding and drawing full-screen pictures.
#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_set.h"
#include "archive/picture_decoder.h"
#include "archive/picture_writer.h"
#include "archive/resource_kind.h"
#include "graphics/graphics_context.h"
#include "graphics/picture_drawer.h"
#include "graphics/picture_loader.h"
#include "graphics/screen_owner.h"
#include "host/host_window.h"
#include "host/run_control.h"
#include "platform/backend.h"
#include "testkit/game_builder.h"

namespace {

using namespace vantor;

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// A picture with flat areas, gradients and stripes, as game pictures have.
archive::Pm16Picture scene16() {
  archive::Pm16Picture picture{0, 0, kWidth, kHeight, {}, {}};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The top 150 rows have one value per 8 rows, up to 0x001F + (18 << 5) = 0x025F. Below,
      // every second 16-pixel stripe adds 0xF800 to x; the largest sum, 63488 + 639 = 64127, still
      // fits 16 bits.
      uint16_t p = y < 150 ? static_cast<uint16_t>(0x001F + (y / 8 << 5)) : static_cast<uint16_t>((x / 16 % 2) * 0xF800 + x);
      picture.pixels.push_back(p);
      // The left half is a constant 255. The right half ramps: 64 at x = 320, 255 at 511, then
      // from 0 up to 127 at 639.
      picture.alpha.push_back(static_cast<uint8_t>(x < 320 ? 255 : x % 256));
    }
  }
  return picture;
}

archive::Pm8Picture scene8() {
  archive::Pm8Picture picture{0, 0, kWidth, kHeight, 0x7FFE, {}, archive::Palette256{}};
  for (int y = 0; y < kHeight; ++y) {
    // Bands of 20 equal rows use indices 16 to 25; the lower half varies from pixel to pixel
    // within 16 to 215.
    for (int x = 0; x < kWidth; ++x) picture.indices.push_back(static_cast<uint8_t>(y < 200 ? 16 + y / 20 : 16 + (x ^ y) % 200));
  }
  return picture;
}

// The format is fixed to Pm, so the decoder's last picture must have been a Pm one.
graphics::PictureRecord recordOf(const archive::PictureDecoder& decoder) {
  const auto& pm = decoder.pm();
  return {archive::PictureFormat::Pm, pm.depth, pm.x, pm.y, pm.width, pm.height, pm.paletteMask, 0,
          pm.pixels, pm.alpha, pm.palette};
}

void BM_DecodePm8(benchmark::State& state) {
  auto bytes = archive::writePm8(scene8());
  archive::PictureDecoder decoder;
  for (auto _ : state) benchmark::DoNotOptimize(decoder.decodePicture(bytes, true));
  // Counts decoded output, 256,000 bytes a picture, not the size of the coded input.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_DecodePm8);

void BM_DecodePm16WithAlpha(benchmark::State& state) {
  auto bytes = archive::writePm16(scene16());
  archive::PictureDecoder decoder;
  for (auto _ : state) benchmark::DoNotOptimize(decoder.decodePicture(bytes, true));
  // Three bytes a pixel: two of colour and one of alpha.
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
  // The timed loop copies the picture's alpha to the screen first, so the plane has to exist
  // before it starts.
  screen.allocateAlphaPlane();
  graphics::PictureDrawer drawer;
  int transparency = static_cast<int>(state.range(1));
  auto brightness = static_cast<uint8_t>(state.range(2));
  for (auto _ : state) {
    // Copying the alpha is timed together with the blit, in the runs with transparency -1 too.
    drawer.copyPictureAlpha(screen, record);
    benchmark::DoNotOptimize(drawer.blitPicture(screen, record, false, transparency, brightness));
  }
}
// The arguments are depth, transparency and brightness, in the order in which state.range reads
// them.
BENCHMARK(BM_DrawPm16)->Args({16, -1, 255})->Args({16, 256, 255})->Args({16, 256, 128})->Args({24, -1, 255})->Args({24, 256, 128});

void BM_EncodePm16(benchmark::State& state) {
  auto picture = scene16();
  for (auto _ : state) benchmark::DoNotOptimize(archive::writePm16(picture));
}
BENCHMARK(BM_EncodePm16);

// ---- Every format, the loader's drawPicture, presenting, the whole path.

// The five formats at full screen, coded once.
enum class Kind : int { Pm8 = 0, Pm16 = 1, Planar = 2, Bitmap8 = 3, Bitmap24 = 4 };
// Must match the number of Kind's enumerators. Their values index kKindNames and the array in
// codedPicture, and kind + 1 is the entry number in Stage's volume, so a new format has to be
// added in the same place in each.
constexpr int kKinds = 5;
const char* const kKindNames[kKinds] = {"Pm8", "Pm16Alpha", "Planar16", "Bmp8", "Bmp24"};

archive::PlanarPicture scenePlanar() {
  archive::PlanarPicture picture;
  // Width is counted in units of 8 pixels, 80 here, while values below gets one element per pixel.
  picture.widthUnits = kWidth / 8;
  picture.height = kHeight;
  picture.bank = 1;
  for (int i = 0; i < 16; ++i)
    picture.colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(15 - i), static_cast<uint8_t>(i / 2)};
  for (int y = 0; y < kHeight; ++y) {
    // Both branches stay within 0 to 15, the 16 colours set above: y / 10 reaches 14 in the flat
    // part, and the lower part is taken modulo 16.
    for (int x = 0; x < kWidth; ++x) picture.values.push_back(static_cast<uint8_t>(y < 150 ? y / 10 % 16 : (x / 8 + y) % 16));
  }
  return picture;
}

archive::BitmapPicture sceneBitmap(int bitCount) {
  archive::BitmapPicture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.bitCount = bitCount;
  for (int i = 0; i < 256; ++i)
    picture.palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // An 8-bit picture gets one palette index a pixel. Other bit counts get three bytes a pixel,
      // so 24 is the only other value that fits.
      if (bitCount == 8) {
        picture.pixels.push_back(static_cast<uint8_t>(y < 200 ? 16 + y / 20 : 16 + (x ^ y) % 200));
      } else {
        // The gradients end at 254, not 255: 639 × 255 / 640 rounds down to 254.
        picture.pixels.push_back(static_cast<uint8_t>(x * 255 / kWidth));
        picture.pixels.push_back(static_cast<uint8_t>(y * 255 / kHeight));
        picture.pixels.push_back(static_cast<uint8_t>((x ^ y) & 0xFF));
      }
    }
  }
  return picture;
}

const std::vector<uint8_t>& codedPicture(Kind kind) {
  // All five pictures are made and coded on the first call, whichever kind is asked for, and kept
  // until the program ends. Callers fetch their reference before the timed loop, which keeps the
  // coding out of the figures.
  static const std::vector<uint8_t> coded[kKinds] = {
      archive::writePm8(scene8()),          archive::writePm16(scene16()),
      archive::writePlanar(scenePlanar()),  archive::writeBitmap(sceneBitmap(8)),
      archive::writeBitmap(sceneBitmap(24)),
  };
  return coded[static_cast<int>(kind)];
}

// A decoded picture's output size, for the bytes-per-second figures.
int64_t decodedBytes(Kind kind) {
  constexpr int64_t kPixels = int64_t{kWidth} * kHeight;
  switch (kind) {
    case Kind::Pm8:
    case Kind::Bitmap8:
      return kPixels;
    case Kind::Pm16:
    case Kind::Bitmap24:
      return kPixels * 3;
    case Kind::Planar:
      // Sixteen colours take 4 bits a pixel, so a planar picture counts as 128,000 bytes.
      return kPixels / 2;
  }
  return 0;
}

void BM_Decode(benchmark::State& state) {
  auto kind = static_cast<Kind>(state.range(0));
  state.SetLabel(kKindNames[state.range(0)]);
  const auto& bytes = codedPicture(kind);
  archive::PictureDecoder decoder;
  for (auto _ : state) {
    auto format = decoder.decodePicture(bytes, true);
    if (format == archive::PictureFormat::None) {
      state.SkipWithError("decode failed");
      return;
    }
    benchmark::DoNotOptimize(format);
    // Makes the compiler treat memory as read here, so that the decoder's writes cannot be dropped
    // as unused.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * decodedBytes(kind));
}
BENCHMARK(BM_Decode)->DenseRange(0, kKinds - 1)->Unit(benchmark::kMicrosecond);

// Both decoders must see the same picture: ours keeps the stored bytes
// (blue, green, red; indices), stb_image gives red, green, blue.
bool decodersAgree(Kind kind) {
  const auto& bytes = codedPicture(kind);
  archive::PictureDecoder decoder;
  // Returns false for the Pm and planar kinds too, so this check serves the two bitmap kinds only.
  if (decoder.decodePicture(bytes, true) != archive::PictureFormat::Bitmap) return false;
  const archive::BitmapRecord& ours = decoder.bitmap();
  int width = 0;
  int height = 0;
  int channels = 0;
  // The last argument asks for three channels whatever the file holds, so an 8-bit picture arrives
  // as colours and not as indices.
  unsigned char* theirs = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 3);
  if (theirs == nullptr) return false;
  bool same = ours.width == width && ours.height == height;
  // Starts only when both sizes agree and stops at the first differing pixel. Rows are compared in
  // the order given, so a picture turned upside down counts as different.
  for (int64_t i = 0; same && i < int64_t{kWidth} * kHeight; ++i) {
    const uint8_t* rgb = theirs + i * 3;
    // Palette entries are 4 bytes apart and start with blue, green, red: index 20 is found at
    // offset 80.
    const uint8_t* bgr = kind == Kind::Bitmap24 ? ours.pixels + i * 3 : ours.palette + ours.pixels[i] * 4;
    same = bgr[0] == rgb[2] && bgr[1] == rgb[1] && bgr[2] == rgb[0];
  }
  stbi_image_free(theirs);
  return same;
}

// stb_image reading the same bitmap files from memory (it converts to
// red, green, blue and turns bottom-up rows over; it allocates every time).
void BM_StbDecodeBitmap(benchmark::State& state) {
  auto kind = static_cast<Kind>(state.range(0));
  state.SetLabel(kKindNames[state.range(0)]);
  const auto& bytes = codedPicture(kind);
  // Runs before the timing, so a speed is reported only when both decoders yield the same pixels.
  if (!decodersAgree(kind)) {
    state.SkipWithError("the decoders disagree on the picture");
    return;
  }
  for (auto _ : state) {
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 0);
    if (pixels == nullptr || width != kWidth || height != kHeight) {
      state.SkipWithError("stb_image failed");
      return;
    }
    benchmark::DoNotOptimize(pixels);
    // Each call returns a new buffer, so it is freed in every pass, and the freeing counts in the
    // time.
    stbi_image_free(pixels);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t{kWidth} * kHeight * 3);
}
BENCHMARK(BM_StbDecodeBitmap)->Arg(static_cast<int>(Kind::Bitmap8))->Arg(static_cast<int>(Kind::Bitmap24))->Unit(benchmark::kMicrosecond);

// A private temporary directory, removed at the end.
class BenchDir {
 public:
  BenchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vantor-picture-bench.XXXXXX").string();
    // mkdtemp replaces the X's within the string itself, which is why it needs writable data. On
    // failure path_ stays empty: Stage::open reports that, and the destructor removes nothing.
    if (::mkdtemp(templ.data()) != nullptr) path_ = templ;
  }
  ~BenchDir() {
    // The overload with an error code does not throw on a failed removal, as a destructor must
    // not.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the directory while the other object still uses it.
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A headless backend, its window and a 640 × 400 screen of one depth,
// with the five pictures in a picture volume (entry = kind + 1).
class Stage {
 public:
  // Builds each part on the ones before it and stops at the first failure, with false and a reason
  // in error. The accessors below dereference what is made here, so they may be called only after
  // it has returned true.
  bool open(int depth, std::string& error) {
    if (dir_.path().empty()) {
      error = "no temporary directory";
      return false;
    }
    platform::BackendOptions options;
    options.configDir = (dir_.path() / "config").string();
    options.virtualClock = true;
    backend_ = platform::makeHeadlessBackend(options, error);
    if (!backend_) return false;
    platform::Platform& platform = backend_->platform();
    run_ = std::make_unique<host::RunControl>(platform.clock.ticks(), 0, 0);
    host_ = std::make_unique<host::HostWindow>(platform, *run_);
    owner_ = std::make_unique<graphics::ScreenOwner>(*host_, graphics::DepthRule::Keep16);
    // The depth is read back from the screen itself, so a screen of another depth fails here
    // instead of being measured under the wrong label.
    if (!owner_->setUpScreen(kWidth, kHeight, false) || !owner_->recreateScreen(kWidth, kHeight, depth) ||
        owner_->context() == nullptr || owner_->context()->screen().depth() != depth) {
      error = "no screen of depth " + std::to_string(depth);
      return false;
    }
    testkit::VolumeEntries entries;
    // Entries count from 1, so Kind::Pm8 (0) is entry 1 and Kind::Bitmap24 (4) is entry 5.
    for (int k = 0; k < kKinds; ++k) entries[k + 1] = codedPicture(static_cast<Kind>(k));
    std::string volume = (dir_.path() / "ACG.QRC").string();
    if (!testkit::writeVolume(volume, entries, error)) return false;
    archive::VolumeNameTable names;
    names[1] = volume;
    set_ = std::make_unique<archive::CachedArchiveSet>(platform, 16 << 20);
    if (!set_->open(names, "CG", archive::kEntryLimit)) {
      error = "picture volume did not open";
      return false;
    }
    loader_ = std::make_unique<graphics::PictureLoader>(*set_, platform.files);
    // Warm the cache: the benchmarks measure decoding, not the disk.
    for (int k = 0; k < kKinds; ++k) {
      if (!loader_->loadPicture(k + 1)) {
        error = "picture did not load";
        return false;
      }
    }
    return true;
  }
  graphics::GraphicsContext& graphics() { return *owner_->context(); }
  graphics::PictureLoader& loader() { return *loader_; }

 private:
  // Members are destroyed in reverse order: the loader goes before the set it reads from, the
  // window before the backend, and the directory last, when nothing uses its files any more. Keep
  // this order when adding members.
  BenchDir dir_;
  std::unique_ptr<platform::Backend> backend_;
  std::unique_ptr<host::RunControl> run_;
  std::unique_ptr<host::HostWindow> host_;
  std::unique_ptr<graphics::ScreenOwner> owner_;
  std::unique_ptr<archive::CachedArchiveSet> set_;
  std::unique_ptr<graphics::PictureLoader> loader_;
};

// Formats each depth draws: an 8-bit screen takes no 16- or 24-bit picture.
bool depthDraws(int depth, Kind kind) { return depth != 8 || (kind != Kind::Pm16 && kind != Kind::Bitmap24); }

// Gives 13 pairs: three kinds at depth 8, and all five at 16 and at 24.
void depthsAndKinds(benchmark::internal::Benchmark* bench) {
  for (int depth : {8, 16, 24}) {
    for (int k = 0; k < kKinds; ++k) {
      if (depthDraws(depth, static_cast<Kind>(k))) bench->Args({depth, k});
    }
  }
}

std::string stageLabel(int depth, int kind) { return std::string(kKindNames[kind]) + " @" + std::to_string(depth); }

// drawPicture of a loaded picture, opaque, not presented.
void BM_DrawPicture(benchmark::State& state) {
  int depth = static_cast<int>(state.range(0));
  int kind = static_cast<int>(state.range(1));
  state.SetLabel(stageLabel(depth, kind));
  Stage stage;
  std::string error;
  // The picture is loaded once, before the loop, so the figure holds drawing alone;
  // BM_LoadDrawPresent includes the loading.
  if (!stage.open(depth, error) || !stage.loader().loadPicture(kind + 1)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    if (!stage.loader().drawPicture(&stage.graphics(), graphics::kOpaque, false)) {
      state.SkipWithError("drawPicture refused");
      return;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawPicture)->Apply(depthsAndKinds)->Unit(benchmark::kMicrosecond);

// The 16-bit picture blended through its alpha plane.
void BM_DrawPictureAlphaBlend(benchmark::State& state) {
  int depth = static_cast<int>(state.range(0));
  state.SetLabel(stageLabel(depth, static_cast<int>(Kind::Pm16)) + " alpha");
  Stage stage;
  std::string error;
  if (!stage.open(depth, error) || !stage.loader().loadPicture(static_cast<int>(Kind::Pm16) + 1)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    if (!stage.loader().drawPicture(&stage.graphics(), graphics::kAlphaBlend, false)) {
      state.SkipWithError("drawPicture refused");
      return;
    }
    benchmark::ClobberMemory();
  }
}
// Depth 8 is left out because depthDraws rules out the Pm16 picture there.
BENCHMARK(BM_DrawPictureAlphaBlend)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);

// A full-screen presentation into the headless window.
void BM_Present(benchmark::State& state) {
  int depth = static_cast<int>(state.range(0));
  bool rect = state.range(1) != 0;
  state.SetLabel(std::string(rect ? "presentRect" : "present") + " @" + std::to_string(depth));
  Stage stage;
  std::string error;
  // Draws a picture first, so that real content is presented: the Pm8 one at depth 8, which takes
  // no 24-bit picture, and the 24-bit bitmap otherwise.
  if (!stage.open(depth, error) || !stage.loader().loadPicture(static_cast<int>(depth == 8 ? Kind::Pm8 : Kind::Bitmap24) + 1) ||
      !stage.loader().drawPicture(&stage.graphics(), graphics::kOpaque, false)) {
    state.SkipWithError(error.empty() ? "no picture" : error.c_str());
    return;
  }
  graphics::GraphicsContext& graphics = stage.graphics();
  for (auto _ : state) {
    // The rectangle covers the whole screen, so both calls present the same 256,000 pixels and
    // their times can be compared.
    bool ok = rect ? graphics.presentRect(0, 0, kWidth, kHeight) : graphics.present();
    if (!ok) {
      state.SkipWithError("present failed");
      return;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_Present)->ArgsProduct({{8, 16, 24}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The whole path of a picture command: decode from the cached entry, draw,
// present the picture's rectangle.
void BM_LoadDrawPresent(benchmark::State& state) {
  int depth = static_cast<int>(state.range(0));
  int kind = static_cast<int>(state.range(1));
  state.SetLabel(stageLabel(depth, kind));
  Stage stage;
  std::string error;
  if (!stage.open(depth, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  graphics::PictureLoader& loader = stage.loader();
  for (auto _ : state) {
    // Loads again in every pass, so each one decodes afresh; Stage::open has already read every
    // entry once. The final true asks drawPicture to present as well.
    if (!loader.loadPicture(kind + 1) || !loader.drawPicture(&stage.graphics(), graphics::kOpaque, true)) {
      state.SkipWithError("load or draw failed");
      return;
    }
  }
}
BENCHMARK(BM_LoadDrawPresent)->Apply(depthsAndKinds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
