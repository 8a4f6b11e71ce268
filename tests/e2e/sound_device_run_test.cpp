// A played wave reaches the sound device: vantor36 with SDL's dummy video
// and disk audio drivers plays a one-second wave, and the file the disk
// driver writes holds it (32-bit float stereo at 44.1 kHz).
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "sound/wave_format.h"
#include "testkit/scenario_assembler.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

TEST(SoundDeviceRunTest, APlayedWaveReachesTheDeviceOutput) {
  TempDir work;
  std::vector<uint8_t> samples(22050 * 2);
  for (size_t i = 0; i < samples.size(); i += 2) {
    const int16_t level = (i / 2) % 50 < 25 ? 16384 : -16384;  // a 441 Hz square at half level
    samples[i] = static_cast<uint8_t>(level);
    samples[i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(level) >> 8);
  }
  testkit::GameFiles files;
  files.pages = testkit::assembleOrThrow(R"(
page 1
    SP 1, 1
    Y 3, 600
    O
)");
  files.waves = {{1, sound::writeWave({sound::kWaveFormatPcm, 1, 22050, 44100, 2, 16}, samples)}};
  std::string error;
  ASSERT_TRUE(testkit::writeGame(work / "game", files, error)) << error;

  const std::string output = (work / "mix.raw").string();
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  ProgramResult run = runProgram(VANTOR_BINARY, {"--config-dir", (work / "config").string(), "--state-out",
                                                 (work / "state.json").string(), "--max-time", "2500",
                                                 (work / "game").string()});
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  ASSERT_EQ(run.status, 0) << run.err;
  if (run.err.find("no sound device") != std::string::npos) GTEST_SKIP() << "SDL has no disk audio driver here";

  std::ifstream in(output, std::ios::binary);
  std::vector<float> mix;
  float sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) mix.push_back(sample);
  ASSERT_GT(mix.size(), 2u * 44100) << "the disk driver wrote less than a second";
  // The frames at half level on both sides: about one second of them.
  size_t loud = 0;
  for (size_t i = 0; i + 1 < mix.size(); i += 2) {
    if (std::fabs(std::fabs(mix[i]) - 0.5f) < 0.01f && std::fabs(mix[i] - mix[i + 1]) < 1e-6f) ++loud;
  }
  EXPECT_GT(loud, 40000u);
  EXPECT_LT(loud, 44200u);
  const float peak = *std::max_element(mix.begin(), mix.end());
  EXPECT_NEAR(peak, 0.5f, 0.01f);
}

}  // namespace
}  // namespace vantor::testing
