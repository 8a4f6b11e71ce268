// The string, numeric, array and data-table commands ('M', 'N', 'D', 'F')
// on arbitrary argument bytes: the first input byte picks the family, the
// rest follows the command letter on a page of its own.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/configuration.h"
#include "core/scenario_decoder.h"
#include "platform/backend.h"

namespace {

using namespace vantor;

constexpr char kFamilies[] = {'M', 'N', 'D', 'F', '#', 'X'};

struct Engine {
  Engine() {
    dir = std::filesystem::temp_directory_path() / "vantor-fuzz-strings";
    std::filesystem::create_directories(dir);
    platform::BackendOptions options;
    options.configDir = dir.string();
    options.virtualClock = true;
    std::string error;
    backend = platform::makeHeadlessBackend(options, error);
    configuration = std::make_unique<archive::Configuration>(backend->platform().config);
  }
  std::filesystem::path dir;
  std::unique_ptr<platform::Backend> backend;
  std::unique_ptr<archive::Configuration> configuration;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Engine engine;
  host::RunControl run(engine.backend->platform().clock.ticks(), 2000, 0);
  core::ScenarioDecoder decoder(engine.backend->platform(), run, *engine.configuration, core::EngineSettings{});
  decoder.setInputDialogs(nullptr);
  decoder.setMessageDisplay(false);
  std::vector<uint8_t> page = {0, 0, 0, 0, 8, 0, 0, 0};
  page.push_back(static_cast<uint8_t>(kFamilies[data[0] % sizeof kFamilies]));
  page.insert(page.end(), data + 1, data + size);
  // Some inputs start with a few array pages and bindings in place.
  if (data[0] & 0x80) {
    auto& vars = decoder.reader().variables();
    vars.page(1).values.assign(16, 0);
    vars.binding(5) = core::Binding{6, 1, 2};
  }
  decoder.reader().usePage(page.data(), static_cast<int32_t>(page.size()), 1);
  while (decoder.step() != 0) {
  }
  return 0;
}
