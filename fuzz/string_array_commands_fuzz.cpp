// The string, numeric, array and data-table commands ('M', 'N', 'D', 'F')
// on arbitrary argument bytes: the first input byte picks the family, the
// rest follows the command letter on a page of its own.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_engine.h"

namespace {

using namespace vantor;

constexpr char kFamilies[] = {'M', 'N', 'D', 'F', '#', 'X'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzing::FuzzEngine& engine = fuzzing::fuzzEngine();
  core::ScenarioDecoder& decoder = engine.decoder();
  if (!engine.begin(decoder, 2000, 16, 16, 8)) return 0;
  decoder.setInputDialogs(nullptr);
  decoder.setMessageDisplay(false);
  std::vector<uint8_t> page = {0, 0, 0, 0, 8, 0, 0, 0};
  page.push_back(static_cast<uint8_t>(kFamilies[data[0] % sizeof kFamilies]));
  page.insert(page.end(), data + 1, data + size);
  // Some inputs start with a few array pages and bindings in place.
  if (data[0] & 0x80) {
    auto& vars = decoder.reader().variables();
    vars.page(1).values.assign(16, 0);
    vars.binding(5) = script::Binding{6, 1, 2};
  }
  decoder.reader().usePage(page.data(), static_cast<int32_t>(page.size()), 1);
  engine.run(decoder);
  return 0;
}
