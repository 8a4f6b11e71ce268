// A headless engine for command tests: a decoder reading bytes given by
// the test instead of a scenario set.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/configuration.h"
#include "core/scenario_decoder.h"
#include "host/run_control.h"
#include "platform/backend.h"

namespace vantor::testing {

class DecoderFixture {
 public:
  // `maxSteps` as --max-steps (0: none), `settings` the engine's.
  explicit DecoderFixture(const std::string& script = "", uint64_t maxSteps = 0,
                          const core::EngineSettings& settings = {});
  ~DecoderFixture();

  // Makes `bytes` the current page (number 1) and reads from `position`.
  void load(std::vector<uint8_t> bytes, int32_t position = 8);
  // Runs until a command ends the run or `limit` commands have run;
  // returns the number of commands that succeeded.
  int run(int limit = 10000);
  // Runs exactly one command.
  bool step();

  core::ScenarioDecoder& decoder() { return *decoder_; }
  script::ScenarioReader& reader() { return decoder_->reader(); }
  uint16_t var(uint16_t n) { return reader().variables().get({0, n}); }
  void setVar(uint16_t n, uint16_t value) { reader().variables().set({0, n}, value); }
  platform::Platform& platform() { return backend_->platform(); }
  host::RunControl& runControl() { return *run_; }

 private:
  std::filesystem::path configDir_;
  std::unique_ptr<platform::Backend> backend_;
  std::unique_ptr<host::RunControl> run_;
  std::unique_ptr<archive::Configuration> configuration_;
  std::unique_ptr<core::ScenarioDecoder> decoder_;
  std::vector<uint8_t> page_;
};

// A page under construction: bytes after the 8-byte header.
struct Page {
  std::vector<uint8_t> bytes = {0, 0, 0, 0, 8, 0, 0, 0};
  Page& op(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  Page& address(uint32_t a) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(a >> (8 * i)));
    return *this;
  }
  uint32_t here() const { return static_cast<uint32_t>(bytes.size()); }
  void patch(uint32_t at, uint32_t a) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(a >> (8 * i));
  }
};

// Page bytes: the 8-byte header (start position 8) followed by `body`.
std::vector<uint8_t> page(std::initializer_list<uint8_t> body);

}  // namespace vantor::testing
