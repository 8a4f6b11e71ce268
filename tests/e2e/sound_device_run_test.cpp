// Played waves reach the sound device: vantor36 with SDL's dummy video and
// disk audio drivers plays a one-second wave, and the file the disk driver
// writes holds it (32-bit float stereo at 44.1 kHz), as loud as the wave
// line lets it be.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "sound/wave_format.h"
#include "testkit/scenario_assembler.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// A 441 Hz square at half level, 16-bit mono 22 050 Hz, one second.
std::vector<uint8_t> halfLevelSquare() {
  std::vector<uint8_t> samples(22050 * 2);
  for (size_t i = 0; i < samples.size(); i += 2) {
    const int16_t level = (i / 2) % 50 < 25 ? 16384 : -16384;
    samples[i] = static_cast<uint8_t>(level);
    samples[i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(level) >> 8);
  }
  return sound::writeWave({sound::kWaveFormatPcm, 1, 22050, 44100, 2, 16}, samples);
}

// Runs `source` with the square as wave entry 1 on the disk driver; the
// samples it wrote, or nullopt when SDL has no disk driver here.
std::optional<std::vector<float>> renderOnDisk(const std::string& source) {
  TempDir work;
  testkit::GameFiles files;
  files.pages = testkit::assembleOrThrow(source);
  files.waves = {{1, halfLevelSquare()}};
  std::string error;
  EXPECT_TRUE(testkit::writeGame(work / "game", files, error)) << error;
  const std::string output = (work / "mix.raw").string();
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  // A single-instance lock of its own: runs side by side are no second copy.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = runtime != nullptr ? runtime : "";
  std::filesystem::create_directories(work / "runtime");
  std::filesystem::permissions(work / "runtime", std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", (work / "runtime").c_str(), 1);
  ProgramResult run = runProgram(VANTOR_BINARY, {"--config-dir", (work / "config").string(), "--state-out",
                                                 (work / "state.json").string(), "--max-time", "2500",
                                                 (work / "game").string()});
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  if (runtime != nullptr) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(run.status, 0) << run.err;
  if (run.err.find("no sound device") != std::string::npos) return std::nullopt;
  std::ifstream in(output, std::ios::binary);
  std::vector<float> mix;
  float sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) mix.push_back(sample);
  return mix;
}

// The root of the energy: the wave plays once, so this does not depend on
// how much silence the run wrote around it (a ratio of two is the ratio of
// their RMS over the sound).
double loudness(const std::vector<float>& mix) {
  double sum = 0;
  for (float s : mix) sum += static_cast<double>(s) * s;
  return std::sqrt(sum);
}

TEST(SoundDeviceRunTest, APlayedWaveReachesTheDeviceOutput) {
  auto mix = renderOnDisk(R"(
page 1
    SP 1, 1
    Y 3, 600
    O
)");
  if (!mix) GTEST_SKIP() << "SDL has no disk audio driver here";
  ASSERT_GT(mix->size(), 2u * 44100) << "the disk driver wrote less than a second";
  // The frames at half level on both sides: about one second of them.
  size_t loud = 0;
  for (size_t i = 0; i + 1 < mix->size(); i += 2) {
    if (std::fabs(std::fabs((*mix)[i]) - 0.5f) < 0.01f && std::fabs((*mix)[i] - (*mix)[i + 1]) < 1e-6f) ++loud;
  }
  EXPECT_GT(loud, 40000u);
  EXPECT_LT(loud, 44200u);
  const float peak = *std::max_element(mix->begin(), mix->end());
  EXPECT_NEAR(peak, 0.5f, 0.01f);
}

// The wave line at 50 % gives half the loudness of the line at 100 %.
TEST(SoundDeviceRunTest, TheMixFollowsTheLinePercentage) {
  auto at = [](int percentage) {
    return renderOnDisk("page 1\n    SX 3, 1, 0, " + std::to_string(percentage) +
                        ", 0\n    Y 3, 6\n    SP 1, 1\n    Y 3, 600\n    O\n");
  };
  auto full = at(100);
  if (!full) GTEST_SKIP() << "SDL has no disk audio driver here";
  auto half = at(50);
  ASSERT_TRUE(half);
  ASSERT_GT(loudness(*full), 100.0);
  EXPECT_NEAR(loudness(*half) / loudness(*full), 0.5, 0.01);
}

}  // namespace
}  // namespace vantor::testing
