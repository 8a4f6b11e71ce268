// CPU of the MIDI path (converter, sequencer, FluidSynth with TimGM6mb)
// for 30 s of dink-1003.mid, against the fluidsynth command line rendering
// the same file with the same SoundFont. Both are given per second of
// audio made; the last line is their ratio (target ≤ 1.1).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fluidsynth/fluid_synth.h"
#include "platform/midi_sequencer.h"
#include "platform/posix/thread_sync.h"
#include "sound/midi_song.h"

// POSIX leaves it to the program to declare this; posix_spawn gets it so that the child runs with
// our environment.
extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 30;
constexpr int kAudioBlock = 1024;
const char* const kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::filesystem::path songPath() {
  return std::filesystem::path(VANTOR_SOURCE_DIR) / "../shared/testdata/midi/dink-1003.mid";
}

// The kernel adds a child's time to RUSAGE_CHILDREN only once the child has ended and been waited
// for. The figure is a running total, so callers take the difference of two readings.
double cpuSecondsOfChildren() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds per second of audio, both 0 until measured. The reporter in main sets the first and
// BM_FluidsynthCommandLine the second; main prints the ratio only when both are above 0.
double oursPerAudioSecond = 0;
double theirsPerAudioSecond = 0;

void BM_MidiPath30s(benchmark::State& state) {
  std::ifstream in(songPath(), std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (file.empty() || !std::filesystem::exists(kSoundFont)) {
    state.SkipWithError("needs ../shared/testdata/midi/dink-1003.mid and timgm6mb-soundfont");
    return;
  }
  std::vector<float> buffer(kAudioBlock * 2);
  for (auto _ : state) {
    // Converting the song and making the synthesizer lie inside the timed loop, so their cost is
    // part of our figure, as the command line's start-up is part of its own.
    const auto song = vantor::sound::convertMidiSong(file);
    std::string error;
    auto synth = vantor::platform::makeFluidSynth(kSoundFont, 1.0, kRate, error);
    if (!song || !synth) {
      state.SkipWithError(error.c_str());
      return;
    }
    vantor::platform::MidiSequencer sequencer(nullptr, std::move(synth));
    vantor::platform::ThreadSync sync;
    auto notify = sync.createEvent(true, false);
    auto stream = sequencer.openStream(*notify);
    notify->wait(0);
    stream->setTimeDivision(song->division);
    stream->restart();
    size_t block = 0;
    // A block is a slice of the shared events array, given by offset and size. The first is queued
    // before any rendering, so the sequencer has events from the first frame on.
    stream->queue(song->events.data() + song->blocks[0].offset, song->blocks[0].size);
    // 30 × 44100 is 1,323,000 frames; in steps of 1024 that takes 1292 passes and makes 1,323,008
    // frames, 8 more than asked.
    for (int frames = 0; frames < kSeconds * kRate; frames += kAudioBlock) {
      sequencer.render(buffer.data(), kAudioBlock, kRate);
      if (notify->wait(0)) {  // looped as the player does
        // After the last block comes block 0 again, so a song shorter than 30 s still fills the
        // time; a song of one block queues itself again.
        block = (block + 1) % song->blocks.size();
        stream->queue(song->events.data() + song->blocks[block].offset, song->blocks[block].size);
      }
      benchmark::DoNotOptimize(buffer.data());
    }
    stream->close();
  }
  oursPerAudioSecond = 0;  // filled in from the reported CPU time below
  state.counters["audio_s"] = kSeconds;
}

void BM_FluidsynthCommandLine(benchmark::State& state) {
  const std::string out = (std::filesystem::temp_directory_path() / "vantor-midi-bench.wav").string();
  const std::string song = songPath().string();
  if (!std::filesystem::exists(song) || !std::filesystem::exists("/usr/bin/fluidsynth")) {
    state.SkipWithError("needs the fluidsynth command and the shared MIDI test data");
    return;
  }
  double cpu = 0;
  double audio = 0;
  for (auto _ : state) {
    const double before = cpuSecondsOfChildren();
    std::vector<std::string> args{"fluidsynth", "-ni", "-q", "-r", "44100", "-F", out, kSoundFont, song};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, hence the loop by reference: with copies they
    // would dangle. args must live until the spawn, and the list must end in a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/usr/bin/fluidsynth", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start fluidsynth");
      return;
    }
    int status = 0;
    // Must come before the second CPU reading, which would otherwise miss this child.
    waitpid(pid, &status, 0);
    const double used = cpuSecondsOfChildren() - before;
    // The child's CPU time stands in for the iteration's time, as UseManualTime at the
    // registration expects; the library's own measure would see only this process.
    state.SetIterationTime(used);
    cpu += used;
    // 16-bit stereo after a 44-byte header.
    audio += static_cast<double>(std::filesystem::file_size(out) - 44) / (4.0 * kRate);
  }
  std::filesystem::remove(out);
  // The command renders the whole song rather than 30 s, so only the quotient of CPU and audio can
  // be compared with our figure.
  theirsPerAudioSecond = cpu / audio;
  state.counters["audio_s"] = audio / static_cast<double>(state.iterations());
  state.counters["cpu_per_audio_s"] = theirsPerAudioSecond;
}

}  // namespace

BENCHMARK(BM_MidiPath30s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FluidsynthCommandLine)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Our CPU per audio second comes from the library's own CPU measure.
  class Ratio : public benchmark::ConsoleReporter {
   public:
    void ReportRuns(const std::vector<Run>& runs) override {
      for (const Run& run : runs) {
        if (run.benchmark_name().rfind("BM_MidiPath30s", 0) == 0 && run.iterations > 0) {
          // The adjusted time is per iteration and in the benchmark's unit, milliseconds, hence
          // the 1000: 600 ms would give 0.6 / 30 = 0.02 s. Registering another unit means changing
          // this divisor.
          oursPerAudioSecond = run.GetAdjustedCPUTime() / 1000.0 / kSeconds;
        }
      }
      ConsoleReporter::ReportRuns(runs);
    }
  } reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A filter that picks one benchmark, or a skipped one, leaves a figure at 0; no ratio is printed
  // then, and nothing is divided by 0.
  if (oursPerAudioSecond > 0 && theirsPerAudioSecond > 0) {
    std::printf("MIDI path CPU per audio second: ours %.4f s, fluidsynth command line %.4f s, ratio %.3f\n",
                oursPerAudioSecond, theirsPerAudioSecond, oursPerAudioSecond / theirsPerAudioSecond);
  }
  benchmark::Shutdown();
  return 0;
}
