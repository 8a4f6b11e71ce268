// An engine for the benchmarks: a decoder on the headless backend with its
// virtual clock, or on the SDL backend with the real one, configured in a
// private folder that goes away with it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "archive/configuration.h"
#include "core/scenario_decoder.h"
#include "host/run_control.h"
#include "platform/backend.h"

namespace vantor::bench {

struct BenchEngine {
  // `decoder` stays null when the backend cannot start.
  explicit BenchEngine(bool sdl) {
    dir = std::filesystem::temp_directory_path() / ("vantor-bench-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    platform::BackendOptions options;
    options.configDir = dir.string();
    options.virtualClock = !sdl;
    std::string error;
    backend = sdl ? platform::makeSdlBackend(options, error) : platform::makeHeadlessBackend(options, error);
    if (!backend) return;
    run = std::make_unique<host::RunControl>(backend->platform().clock.ticks(), 0, 0);
    configuration = std::make_unique<archive::Configuration>(backend->platform().config);
    decoder = std::make_unique<core::ScenarioDecoder>(backend->platform(), *run, *configuration, core::EngineSettings{});
  }
  ~BenchEngine() {
    decoder.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BenchEngine(const BenchEngine&) = delete;
  BenchEngine& operator=(const BenchEngine&) = delete;

  std::filesystem::path dir;
  std::unique_ptr<platform::Backend> backend;
  std::unique_ptr<host::RunControl> run;
  std::unique_ptr<archive::Configuration> configuration;
  std::unique_ptr<core::ScenarioDecoder> decoder;
};

}  // namespace vantor::bench
