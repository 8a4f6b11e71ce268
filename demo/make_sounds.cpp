// Writes the demo game's sounds, synthesised, as AWAVE.QRC:
//   1  a soft two-note chime, 8-bit mono 22 050 Hz, 0.6 s (played looping)
//   2  a low tone, 16-bit mono 22 050 Hz, 0.4 s (the left of the pair)
//   3  a high tone, 16-bit mono 22 050 Hz, 0.25 s (the right of the pair)
// and its music as AMIDI.QRC:
//   1  a short tune, a format-0 Standard MIDI File of 8 s (played looping)
// Usage: make_sounds OUTPUT_DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "sound/wave_format.h"
#include "testkit/game_builder.h"

namespace {

using namespace vantor;

constexpr uint32_t kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A sine of `hz` for `seconds`, fading out, at `level` (0..1) of full scale.
std::vector<double> tone(double hz, double seconds, double level) {
  std::vector<double> samples(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double envelope = 1.0 - static_cast<double>(i) / static_cast<double>(samples.size());
    samples[i] = level * envelope * std::sin(2 * kPi * hz * t);
  }
  return samples;
}

std::vector<uint8_t> wave8(const std::vector<double>& samples) {
  std::vector<uint8_t> data;
  for (double s : samples) data.push_back(static_cast<uint8_t>(std::lround(128 + 127 * s)));
  return sound::writeWave({sound::kWaveFormatPcm, 1, kRate, kRate, 1, 8}, data);
}

std::vector<uint8_t> wave16(const std::vector<double>& samples) {
  std::vector<uint8_t> data;
  for (double s : samples) {
    const auto v = static_cast<int16_t>(std::lround(32767 * s));
    data.push_back(static_cast<uint8_t>(v));
    data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return sound::writeWave({sound::kWaveFormatPcm, 1, kRate, kRate * 2, 2, 16}, data);
}

// A variable-length quantity, as Standard MIDI Files write delta times.
void putDelta(std::vector<uint8_t>& out, uint32_t ticks) {
  uint8_t bytes[4];
  int n = 0;
  do {
    bytes[n++] = static_cast<uint8_t>(ticks & 0x7F);
    ticks >>= 7;
  } while (ticks != 0);
  while (n > 1) out.push_back(static_cast<uint8_t>(bytes[--n] | 0x80));
  out.push_back(bytes[0]);
}

void putBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Four bars of a melody in quarter notes over a bass, 120 quarters a minute at 96
// ticks a quarter: a music box on channel 1, a soft bass on channel 2.
std::vector<uint8_t> tune() {
  constexpr uint32_t kQuarter = 96;
  const uint8_t melody[] = {72, 76, 79, 76, 77, 74, 71, 74, 72, 76, 79, 84, 83, 79, 74, 72};
  const uint8_t bass[] = {48, 53, 55, 48};
  std::vector<uint8_t> track;
  putDelta(track, 0);
  track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500 000 µs a quarter
  putDelta(track, 0);
  track.insert(track.end(), {0xC0, 10});  // music box
  putDelta(track, 0);
  track.insert(track.end(), {0xC1, 32});  // acoustic bass
  for (size_t i = 0; i < std::size(melody); ++i) {
    const bool barStart = i % 4 == 0;
    if (barStart) {
      putDelta(track, 0);
      track.insert(track.end(), {0x91, bass[i / 4], 70});
    }
    putDelta(track, 0);
    track.insert(track.end(), {0x90, melody[i], 90});
    putDelta(track, kQuarter - 8);
    track.insert(track.end(), {0x80, melody[i], 0});
    if (i % 4 == 3) {
      putDelta(track, 0);
      track.insert(track.end(), {0x81, bass[i / 4], 0});
    }
    putDelta(track, 8);
    track.insert(track.end(), {0xB0, 0x07, 100});  // the gap, filled by a volume change
  }
  putDelta(track, 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> song = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
  putBig(song, static_cast<uint32_t>(track.size()), 4);
  song.insert(song.end(), track.begin(), track.end());
  return song;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds OUTPUT_DIR\n");
    return 2;
  }
  std::vector<double> chime = tone(660, 0.3, 0.25);
  std::vector<double> second = tone(880, 0.3, 0.2);
  chime.insert(chime.end(), second.begin(), second.end());
  testkit::VolumeEntries entries = {
      {1, wave8(chime)}, {2, wave16(tone(220, 0.4, 0.3))}, {3, wave16(tone(1320, 0.25, 0.2))}};
  std::string error;
  const std::filesystem::path dir(argv[1]);
  if (!testkit::writeVolume(dir / "AWAVE.QRC", entries, error) ||
      !testkit::writeVolume(dir / "AMIDI.QRC", {{1, tune()}}, error)) {
    std::fprintf(stderr, "make_sounds: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
