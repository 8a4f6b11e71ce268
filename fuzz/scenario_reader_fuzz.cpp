// The command reader, expressions and flow control on arbitrary page bytes.
#include <cstdint>
#include <vector>

#include "core/scenario_decoder.h"
#include "fuzz/fuzz_engine.h"

using namespace vantor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzEngine& engine = fuzzing::fuzzEngine("reader");
  host::RunControl run(engine.platform().clock.ticks(), 2000, 0);
  core::ScenarioDecoder decoder(engine.platform(), run, *engine.configuration, core::EngineSettings{});
  std::vector<uint8_t> page(data, data + size);
  decoder.reader().usePage(page.data(), static_cast<int32_t>(page.size()), 1);
  // Start at 8 when the page is long enough, as the assembler writes it,
  // and also wherever its header says.
  if (size > 8 && (data[0] & 1)) decoder.reader().setPosition(8);
  while (decoder.step() != 0) {
  }
  return 0;
}
