// The command reader, expressions and flow control on arbitrary page bytes.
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

struct Engine {
  Engine() {
    dir = std::filesystem::temp_directory_path() / "vantor-fuzz-reader";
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
  static Engine engine;
  host::RunControl run(engine.backend->platform().clock.ticks(), 2000, 0);
  core::ScenarioDecoder decoder(engine.backend->platform(), run, *engine.configuration, core::EngineSettings{});
  std::vector<uint8_t> page(data, data + size);
  decoder.reader().usePage(page.data(), static_cast<int32_t>(page.size()), 1);
  // Start at 8 when the page is long enough, as the assembler writes it,
  // and also wherever its header says.
  if (size > 8 && (data[0] & 1)) decoder.reader().setPosition(8);
  while (decoder.step() != 0) {
  }
  return 0;
}
