// The 'C' drawing commands with arbitrary arguments on small 8-, 16- and
// 24-bit screens: nothing may read or write outside a surface.
//
// Input: byte 0 picks the screen (depth, size); then 32 argument values of
// two bytes each (a first byte with its top bit set gives a full 16-bit
// value, otherwise a small one near the screen's edges); then commands, each
// a sub-command byte followed by one byte per argument naming which of the
// 32 values it reads.
#include <array>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_engine.h"

namespace {

using namespace vantor;

constexpr int kValues = 32;

// Sub-command and the number of expressions after it (the 'CK' kind byte
// and the 'CT' variable come first where they belong).
struct Form {
  char sub;
  int expressions;
};
constexpr Form kForms[] = {{'B', 5}, {'C', 6}, {'F', 5}, {'K', 8}, {'L', 5}, {'M', 9}, {'P', 3},
                           {'S', 7}, {'T', 2}, {'U', 6}, {'V', 6}, {'X', 8}, {'Z', 0}};

// The page: header, then the commands; each expression is one of the
// variables v1 to v32 and 0x7F.
std::vector<uint8_t> buildPage(const uint8_t* data, size_t size) {
  std::vector<uint8_t> page(8, 0);
  page[4] = 8;
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  while (at < size && page.size() < 4096) {
    const Form& form = kForms[next() % std::size(kForms)];
    page.push_back('C');
    page.push_back(static_cast<uint8_t>(form.sub));
    if (form.sub == 'K') page.push_back(static_cast<uint8_t>(next() % 5));  // kinds 1 to 3, and two that fail
    if (form.sub == 'T') {
      page.push_back(static_cast<uint8_t>(0x80 + 33));  // v33
      page.push_back(0x7F);
    }
    for (int k = 0; k < form.expressions; ++k) {
      page.push_back(static_cast<uint8_t>(0x81 + next() % kValues));
      page.push_back(0x7F);
    }
  }
  page.push_back('O');
  return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + 2 * kValues) return 0;
  const uint8_t screenByte = data[0];
  const int depths[] = {8, 16, 24};
  int depth = depths[(screenByte & 3) % 3];
  int width = 1 + (screenByte >> 2 & 7) * 9;  // 1 to 64
  int height = 1 + (screenByte >> 5) * 7;     // 1 to 50

  fuzzing::FuzzEngine& engine = fuzzing::fuzzEngine();
  core::ScenarioDecoder& decoder = engine.decoder(depth == 16 ? core::Variant::V314a : core::Variant::V314);
  if (!engine.begin(decoder, 4000, width, height, depth)) return 0;
  // Some colours, so that keys and fills differ between depths.
  static const std::array<uint32_t, 256> colours = [] {
    std::array<uint32_t, 256> c{};
    for (uint32_t i = 0; i < 256; ++i) c[i] = (i & 0xFF) | (i * 5 & 0xFF) << 8 | (i * 11 & 0xFF) << 16;  // 0x00BBGGRR
    return c;
  }();
  decoder.graphics()->paletteAccess().setColours(colours.data(), 256, 0);

  auto& variables = decoder.reader().variables();
  for (int k = 0; k < kValues; ++k) {
    uint8_t high = data[1 + 2 * k], low = data[2 + 2 * k];
    uint16_t value = (high & 0x80) != 0 ? static_cast<uint16_t>(high << 8 | low) : static_cast<uint16_t>(low & 0x7F);
    variables.set({0, static_cast<uint16_t>(k + 1)}, value);
  }
  std::vector<uint8_t> page = buildPage(data + 1 + 2 * kValues, size - 1 - 2 * kValues);
  decoder.reader().usePage(page.data(), static_cast<int32_t>(page.size()), 1);
  decoder.reader().setPosition(8);
  engine.run(decoder);
  return 0;
}
