// The command reader, expressions and flow control on arbitrary page bytes,
// with every command family behind them on a small screen.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_engine.h"

using namespace vantor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzEngine& engine = fuzzing::fuzzEngine();
  core::ScenarioDecoder& decoder = engine.decoder();
  if (!engine.begin(decoder, 2000, 64, 40, 8)) return 0;
  std::vector<uint8_t> page(data, data + size);
  decoder.reader().usePage(page.data(), static_cast<int32_t>(page.size()), 1);
  // Start at 8 when the page is long enough, as the assembler writes it,
  // and also wherever its header says.
  if (size > 8 && (data[0] & 1)) decoder.reader().setPosition(8);
  engine.run(decoder);
  return 0;
}
