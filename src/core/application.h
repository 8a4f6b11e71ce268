// The entry point's object: owns the engine for one run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "archive/configuration.h"
#include "core/engine_settings.h"
#include "core/scenario_decoder.h"
#include "host/run_control.h"
#include "platform/platform.h"

namespace vantor::core {

class Application {
 public:
  Application(platform::Platform& platform, host::RunControl& run, const EngineSettings& settings);
  ~Application();

  bool init(void* instance, const std::string& commandLine);
  bool run(void* instance);

  ScenarioDecoder* decoder() { return decoder_.get(); }
  const std::string& commandLine() const { return commandLine_; }

 private:
  // The game's own text, and under it what the engine knows went wrong.
  void showError(const char* sjisText, const std::string& detail = {});

  platform::Platform& platform_;
  archive::Configuration configuration_;
  std::unique_ptr<ScenarioDecoder> decoder_;
  std::string commandLine_;
};

// The whole start-up sequence: the single-instance lock, the companion
// program, the Application, init and run. `inspect` is called with the
// application just before it is destroyed (the end state is taken there),
// `created` once it exists, before it starts.
// Returns the exit status: 0 when the run ended, 1 when start-up failed.
int runEntryPoint(platform::Platform& platform, host::RunControl& run, const EngineSettings& settings,
                  const std::string& commandLine, bool takeInstanceLock,
                  const std::function<void(Application*)>& inspect,
                  const std::function<void(Application&)>& created = {});

}  // namespace vantor::core
