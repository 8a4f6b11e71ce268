/*
 * Builds a decoder on a headless backend with a virtual clock, and feeds it page bytes from
 * memory. The constructor makes a temporary configuration folder first, then the backend, and then
 * the run control, configuration and decoder that draw on it. After load(), step() and run() drive
 * the decoder.
 */
#include "tests/core/decoder_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace vantor::testing {

DecoderFixture::DecoderFixture(const std::string& script, uint64_t maxSteps, const core::EngineSettings& settings) {
  // Process id and object address keep apart the folders of fixtures alive at once, in one test or
  // in parallel processes.
  configDir_ = std::filesystem::temp_directory_path() /
               ("vantor-core-test-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::create_directories(configDir_);
  platform::BackendOptions options;
  options.configDir = configDir_.string();
  options.virtualClock = true;
  options.scriptText = script;
  std::string error;
  backend_ = platform::makeHeadlessBackend(options, error);
  if (!backend_) throw std::runtime_error("headless backend: " + error);
  run_ = std::make_unique<host::RunControl>(platform().clock.ticks(), maxSteps, 0);
  configuration_ = std::make_unique<archive::Configuration>(platform().config);
  decoder_ = std::make_unique<core::ScenarioDecoder>(platform(), *run_, *configuration_, settings);
}

DecoderFixture::~DecoderFixture() {
  decoder_.reset();
  // With an error code, a failed removal is not thrown out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(configDir_, ec);
}

void DecoderFixture::load(std::vector<uint8_t> bytes, int32_t position) {
  // page_ owns the bytes, as the reader gets only a pointer and a length.
  page_ = std::move(bytes);
  reader().usePage(page_.data(), static_cast<int32_t>(page_.size()), 1);
  reader().setPosition(position);
}

bool DecoderFixture::step() { return decoder_->step() != 0; }

int DecoderFixture::run(int limit) {
  int done = 0;
  while (done < limit && step()) ++done;
  return done;
}

std::vector<uint8_t> page(std::initializer_list<uint8_t> body) {
  std::vector<uint8_t> bytes(8 + body.size(), 0);
  bytes[4] = 8;
  std::copy(body.begin(), body.end(), bytes.begin() + 8);
  return bytes;
}

}  // namespace vantor::testing
