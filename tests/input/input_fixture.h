// A headless window with the input state on it: the test sets keys, the
// pointer and the pads directly, or gives an input script.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/host_window.h"
#include "host/run_control.h"
#include "input/input_state.h"
#include "platform/headless/backend.h"

namespace vantor::testing {

class InputFixture {
 public:
  // The default script keeps the player busy for a long while, so that
  // waits do not end the run as used up.
  explicit InputFixture(const std::string& script = "wait 10000000\n") {
    platform::BackendOptions options;
    options.configDir = (std::filesystem::temp_directory_path() / "vantor-input-test-unused").string();
    options.virtualClock = true;
    options.scriptText = script;
    std::string error;
    backend_ = platform::HeadlessBackend::create(options, error);
    if (!backend_) throw std::runtime_error(error);
    run_ = std::make_unique<host::RunControl>(platform().clock.ticks(), 0, 0);
    host_ = std::make_unique<host::HostWindow>(platform(), *run_);
    if (!host_->create(640, 400, 0)) throw std::runtime_error("no window");
    // The activation the window posted.
    for (int i = 0; i < 4; ++i) host_->pumpOneMessage();
    input_ = std::make_unique<input::InputState>(platform(), *host_);
  }

  platform::Platform& platform() { return backend_->platform(); }
  platform::HeadlessInput& devices() { return backend_->input(); }
  platform::HeadlessEvents& events() { return backend_->events(); }
  host::HostWindow& host() { return *host_; }
  host::RunControl& run() { return *run_; }
  input::InputState& input() { return *input_; }
  uint32_t now() { return platform().clock.ticks(); }
  size_t backendScriptPosition() { return backend_->script().position(); }
  // Replaces the run control by one with a time limit from now.
  void useTimeLimit(uint64_t ms) {
    run_ = std::make_unique<host::RunControl>(now(), 0, ms);
    host_ = std::make_unique<host::HostWindow>(platform(), *run_);
    if (!host_->create(640, 400, 0)) throw std::runtime_error("no window");
    for (int i = 0; i < 4; ++i) host_->pumpOneMessage();
    input_ = std::make_unique<input::InputState>(platform(), *host_);
  }

  void setActive(bool active) {
    platform::Event event;
    event.type = platform::EventType::Activate;
    event.flag = active;
    events().post(event);
    host_->pumpOneMessage();
  }

 private:
  std::unique_ptr<platform::HeadlessBackend> backend_;
  std::unique_ptr<host::RunControl> run_;
  std::unique_ptr<host::HostWindow> host_;
  std::unique_ptr<input::InputState> input_;
};

}  // namespace vantor::testing
