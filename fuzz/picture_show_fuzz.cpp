// Pictures shown by the scenario: the input's picture is written into the
// game's picture volume (as entry 1, its second half as entry 2) and shown
// by 'G' and placed by 'J' commands, drawn and presented on screens of
// every depth, as a game does; the decoder target stops before drawing.
//
// Input: byte 0 picks the screen (depth, size); then 8 argument values of
// two bytes each (a first byte with its top bit set gives a full 16-bit
// value, otherwise a small one: picture numbers, keys, offsets near 0);
// byte 17 counts the commands (up to 15), each a form byte and one byte
// per argument naming which of the 8 values it reads; the bytes after the
// commands are the picture.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_engine.h"
#include "fuzz/fuzz_platform.h"
#include "testkit/game_builder.h"

namespace {

using namespace vantor;

constexpr int kValues = 8;
constexpr size_t kHeader = 1 + 2 * kValues + 1;

struct Form {
  char letter;
  uint8_t sub;
  int expressions;
  bool variable;  // a variable after the expressions ('GS')
};
constexpr Form kForms[] = {{'G', 0x00, 1, false}, {'G', 0x01, 2, false}, {'G', 'S', 1, true},
                           {'G', 'X', 2, false},  {'J', 0x00, 2, false}, {'J', 0x01, 2, false},
                           {'J', 0x02, 2, false}, {'J', 0x03, 2, false}, {'J', 0x04, 0, false}};

struct Game {
  std::filesystem::path directory;
  archive::VolumeNames names;
};

// The scenario volume (one page, replaced by the input's) is written once;
// the picture volume for each input.
Game& game() {
  static Game& made = *[] {
    auto* g = new Game;
    // A folder of each process's own: fuzzers may run side by side.
    g->directory = std::filesystem::temp_directory_path() / ("vantor-picture-show-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(g->directory);
    std::string error;
    testkit::writeVolume(g->directory / "ADISK.QRC", {{1, {0, 0, 0, 0, 8, 0, 0, 0, 'O'}}}, error);
    g->names[static_cast<int>(archive::ResourceKind::Scenario)][1] = (g->directory / "ADISK.QRC").string();
    g->names[static_cast<int>(archive::ResourceKind::Picture)][1] = (g->directory / "ACG.QRC").string();
    // Removed when the process ends (the engine itself is never destroyed).
    static const fuzzing::FolderRemover remover(g->directory);
    return g;
  }();
  return made;
}

// The page of the commands that start at `data`; `at` ends after them.
std::vector<uint8_t> buildPage(const uint8_t* data, size_t size, size_t& at) {
  std::vector<uint8_t> page = {0, 0, 0, 0, 8, 0, 0, 0};
  at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  const int count = next() % 16;
  for (int c = 0; c < count; ++c) {
    const Form& form = kForms[next() % std::size(kForms)];
    page.push_back(static_cast<uint8_t>(form.letter));
    page.push_back(form.sub);
    for (int k = 0; k < form.expressions; ++k) {
      page.push_back(static_cast<uint8_t>(0x81 + next() % kValues));  // v1 to v8
      page.push_back(0x7F);
    }
    if (form.variable) page.push_back(0x80 + 16);  // v16 to v19
  }
  page.push_back('O');
  return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const uint8_t screenByte = data[0];
  const int depths[] = {8, 16, 24};
  const int depth = depths[(screenByte & 3) % 3];
  const int width = 8 + (screenByte >> 2 & 7) * 48;  // 8 to 344
  const int height = 8 + (screenByte >> 5) * 32;     // 8 to 232

  fuzzing::FuzzEngine& engine = fuzzing::fuzzEngine();
  core::ScenarioDecoder& decoder = engine.decoder(depth == 16 ? core::Variant::V314a : core::Variant::V314);
  if (!engine.begin(decoder, 200, width, height, depth)) return 0;
  Game& g = game();
  size_t used = 0;
  std::vector<uint8_t> page = buildPage(data + kHeader - 1, size - (kHeader - 1), used);
  const std::vector<uint8_t> picture(data + kHeader - 1 + used, data + size);
  const std::vector<uint8_t> secondHalf(picture.begin() + static_cast<std::ptrdiff_t>(picture.size() / 2),
                                        picture.end());
  std::string error;
  if (!testkit::writeVolume(g.directory / "ACG.QRC", {{1, picture}, {2, secondHalf}}, error)) return 0;
  if (!decoder.start(nullptr, g.names)) return 0;

  auto& variables = decoder.reader().variables();
  for (int k = 0; k < kValues; ++k) {
    const uint8_t high = data[1 + 2 * k], low = data[2 + 2 * k];
    const uint16_t value = (high & 0x80) != 0 ? static_cast<uint16_t>(high << 8 | low) : static_cast<uint16_t>(low & 3);
    variables.set({0, static_cast<uint16_t>(k + 1)}, value);
  }
  decoder.reader().usePage(page.data(), static_cast<int32_t>(page.size()), 1);
  engine.run(decoder);
  return 0;
}
