// The headless platform shared by the fuzz targets that drive the engine:
// one per process, made at the first input and kept to the end (the engine
// threads' virtual clock must outlive every input).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "archive/configuration.h"
#include "platform/backend.h"

namespace vantor::fuzzing {

struct FuzzEngine {
  explicit FuzzEngine(const std::string& name) {
    dir = std::filesystem::temp_directory_path() / ("vantor-fuzz-" + name);
    std::filesystem::create_directories(dir);
    platform::BackendOptions options;
    options.configDir = dir.string();
    options.virtualClock = true;
    std::string error;
    backend = platform::makeHeadlessBackend(options, error);
    configuration = std::make_unique<archive::Configuration>(backend->platform().config);
  }
  platform::Platform& platform() { return backend->platform(); }

  std::filesystem::path dir;
  std::unique_ptr<platform::Backend> backend;
  std::unique_ptr<archive::Configuration> configuration;
};

// The process's engine; `name` names its configuration folder.
inline FuzzEngine& fuzzEngine(const std::string& name) {
  static FuzzEngine& engine = *new FuzzEngine(name);
  return engine;
}

}  // namespace vantor::fuzzing
