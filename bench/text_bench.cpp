// Printing text into the message window: a full page of two-byte
// characters (the default slot, 4 lines of 25 characters at 16 pixels) at
// 8 and 24 bits, presented as the message window presents it; and the
// rendering of glyphs the cache has not seen yet.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_engine.h"
#include "core/scenario_decoder.h"
#include "platform/backend.h"

namespace {

namespace fs = std::filesystem;
using namespace vantor;

constexpr int kLines = 4;
constexpr int kCharactersPerLine = 25;

// 25 two-byte characters per line, kanji and kana of the first levels.
std::vector<std::string> pageLines() {
  std::vector<std::string> lines;
  for (int line = 0; line < kLines; ++line) {
    std::string text;
    for (int i = 0; i < kCharactersPerLine; ++i) {
      const int n = line * kCharactersPerLine + i;
      if (n % 3 == 0) {
        text.push_back(static_cast<char>(0x82));  // hiragana あ..
        text.push_back(static_cast<char>(0x9F + n % 80));
      } else {
        text.push_back(static_cast<char>(0x88 + n % 8));  // kanji of the first level
        text.push_back(static_cast<char>(0x9F + (n * 7) % 90));
      }
    }
    lines.push_back(std::move(text));
  }
  return lines;
}

// A headless engine with the screen at `depth`.
struct Engine : bench::BenchEngine {
  explicit Engine(int depth) : BenchEngine(false) {
    ready = decoder && decoder->setUpScreen(640, 400, false) &&
            (depth == 8 || decoder->screens().recreateScreen(640, 400, depth));
  }
  bool ready = false;
};

// One page: the slot cleared, four lines printed and presented, a line
// feed after each (the last one fills the page).
void BM_PrintFullMessageWindow(benchmark::State& state) {
  Engine engine(static_cast<int>(state.range(0)));
  if (!engine.ready) {
    state.SkipWithError("no screen or no font");
    return;
  }
  text::MessageWindow& window = engine.decoder->messageWindow();
  const std::vector<std::string> lines = pageLines();
  for (auto _ : state) {
    window.clearSlot(true);
    window.resetCursor();
    for (const std::string& line : lines) {
      window.printText(line, true);
      window.lineFeed();
    }
    benchmark::DoNotOptimize(window.pageFull);
  }
  state.SetItemsProcessed(state.iterations() * kLines * kCharactersPerLine);
}
BENCHMARK(BM_PrintFullMessageWindow)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

// Glyphs rendered by FreeType, as the first page of a new size costs:
// 100 characters, each rendered once.
void BM_RenderNewGlyphs(benchmark::State& state) {
  Engine engine(8);
  if (!engine.ready) {
    state.SkipWithError("no screen or no font");
    return;
  }
  platform::FontRasterizer& fonts = engine.backend->platform().fonts;
  platform::GlyphImage image;
  int em = 16;
  for (auto _ : state) {
    for (char32_t c = 0x4E00; c < 0x4E00 + kLines * kCharactersPerLine; ++c) {
      benchmark::DoNotOptimize(fonts.renderGlyph(platform::FontFace::Gothic, em, true, c, image));
    }
    em = em == 16 ? 17 : 16;  // the face's size changes between pages, as a new size would
  }
  state.SetItemsProcessed(state.iterations() * kLines * kCharactersPerLine);
}
BENCHMARK(BM_RenderNewGlyphs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
