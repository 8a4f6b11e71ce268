// The engine shared by the fuzz targets that run scenario commands: one
// headless backend and one engine per process (per variant), made at the
// first input and kept to the end (the engine threads' virtual clock must
// outlive every input). Each input starts with `begin`, which puts the
// engine back as a new game finds it: the run's limits, an empty input
// script from its start, no queued event, the scenario state restarted and
// the random numbers seeded alike. The configuration lives in memory, so
// nothing is written to disk.
#pragma once

#include <memory>
#include <string>

#include "archive/configuration.h"
#include "core/end_state.h"
#include "core/scenario_decoder.h"
#include "fuzz/fuzz_outcome.h"
#include "platform/headless/backend.h"

namespace vantor::fuzzing {

// Engine time one input may take (a key wait that nothing answers ends at
// the first poll: the script is empty).
inline constexpr uint64_t kTimeLimitMs = 2000;
inline constexpr uint32_t kRandomSeed = 0x5EED;
// A multiple of every period of the engine's clock.
inline constexpr uint32_t kStartPhaseMs = 60000;

class FuzzEngine {
 public:
  FuzzEngine() {
    platform::BackendOptions options;  // no configuration folder: kept in memory
    options.virtualClock = true;
    std::string error;
    backend_ = platform::HeadlessBackend::create(options, error);
    configuration_ = std::make_unique<archive::Configuration>(backend_->platform().config);
  }

  platform::Platform& platform() { return backend_->platform(); }
  platform::HeadlessBackend& backend() { return *backend_; }

  // The engine for `variant`, with its window and screen set up once.
  core::ScenarioDecoder& decoder(core::Variant variant = core::Variant::V314) {
    auto& slot = variant == core::Variant::V314a ? v314a_ : v314_;
    if (!slot) {
      core::EngineSettings settings;
      settings.variant = variant;
      slot = std::make_unique<core::ScenarioDecoder>(platform(), run_, *configuration_, settings);
      slot->setUpScreen(640, 400, false);
    }
    return *slot;
  }

  // Starts an input on `decoder` with at most `maxSteps` commands, on a new
  // screen of that size and depth (small ones present quickly), the whole
  // of it visible; false when it cannot be made.
  bool begin(core::ScenarioDecoder& decoder, uint64_t maxSteps, int width, int height, int depth) {
    // The screen goes first, and its threads with it.
    graphics::ScreenOwner& screens = decoder.screens();
    screens.discard();
    // Every input starts at the same phase of the engine's periods (frame
    // and sprite ticks, the timers' rounding): what an input waits for then
    // takes the same time whatever ran before it.
    if (const uint32_t phase = platform().clock.ticks() % kStartPhaseMs; phase != 0) {
      platform().clock.sleep(kStartPhaseMs - phase);
    }
    run_ = host::RunControl(platform().clock.ticks(), maxSteps, kTimeLimitMs);
    backend_->events().discardQueued();
    backend_->script().restart();
    decoder.restart(kRandomSeed);
    if (!screens.recreateScreen(width, height, depth)) return false;
    decoder.graphics()->palette().setAllowAllEntries(true);
    return screens.setViewport(0, 0, width, height);
  }

  // Runs commands until the run ends; then records the outcome when asked.
  void run(core::ScenarioDecoder& decoder) {
    while (decoder.step() != 0) {
    }
    if (recordingOutcomes()) {
      core::EndStateInput input{&run_, platform().clock.ticks(), &decoder, nullptr, &platform().codec};
      lastOutcome() = core::endStateJson(input);
    }
  }

 private:
  std::unique_ptr<platform::HeadlessBackend> backend_;
  std::unique_ptr<archive::Configuration> configuration_;
  host::RunControl run_{0, 0, 0};
  std::unique_ptr<core::ScenarioDecoder> v314_;
  std::unique_ptr<core::ScenarioDecoder> v314a_;
};

// The process's engine.
inline FuzzEngine& fuzzEngine() {
  static FuzzEngine& engine = *new FuzzEngine();
  return engine;
}

}  // namespace vantor::fuzzing
