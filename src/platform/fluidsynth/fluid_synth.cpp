/*
 * Renders MIDI messages to float audio through FluidSynth, which is bound at run time instead of
 * linked. makeFluidSynth() checks the SoundFont, gets the function table, builds settings and
 * synthesizer in that order, and hands both to a FluidSynth object that frees them. From then on
 * messages change the synthesizer's state and render() mixes its sound into the caller's buffer.
 */
#include "platform/fluidsynth/fluid_synth.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/shared_library.h"

namespace vantor::platform {
namespace {

// FluidSynth is opened when the first synthesizer is made (a run with no
// sound device or no SoundFont never maps it, nor its tree: GLib, JACK,
// PulseAudio, libsndfile, ...).
#define VANTOR_FLUID_FUNCTIONS(X)                                                                          \
  X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum)        \
  X(fluid_settings_setint) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload)                 \
  X(fluid_synth_noteon) X(fluid_synth_noteoff) X(fluid_synth_key_pressure) X(fluid_synth_cc)               \
  X(fluid_synth_program_change) X(fluid_synth_channel_pressure) X(fluid_synth_pitch_bend)                 \
  X(fluid_synth_sysex) X(fluid_synth_all_notes_off) X(fluid_synth_write_float)

// One pointer per listed function, typed from the library's own header. A function newly called
// through this table must be added to the list above, which both declares and binds it.
struct FluidLibrary {
#define VANTOR_FLUID_POINTER(name) decltype(&::name) name = nullptr;
  VANTOR_FLUID_FUNCTIONS(VANTOR_FLUID_POINTER)
#undef VANTOR_FLUID_POINTER
};

// The library's functions, loaded once per process; null when it cannot be
// loaded, with the reason in `error`.
const FluidLibrary* fluidLibrary(std::string& error) {
  // The static makes the load happen once, with concurrent first callers waiting for it. Once one
  // function fails to bind, the && skips the rest and the binder reports failure.
  static const BoundLibrary<FluidLibrary> loaded(VANTOR_FLUIDSYNTH_SONAME, [](void* handle, FluidLibrary& library) {
    bool ok = true;
#define VANTOR_FLUID_BIND(name) ok = ok && bindFunction(handle, #name, library.name);
    VANTOR_FLUID_FUNCTIONS(VANTOR_FLUID_BIND)
#undef VANTOR_FLUID_BIND
    return ok;
  });
  return loaded.functions(error);
}

constexpr double kFluidDefaultGain = 0.2;
// The largest block rendered at once; it fixes the size of buffer_, two floats per frame.
constexpr int kChunkFrames = 512;

bool isFile(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// FluidSynth's own messages are quiet: a SoundFont that does not load is
// reported in one line of ours. Only a panic is passed on.
void logToStderr(int level, const char* message, void*) {
  if (level == FLUID_PANIC) std::fprintf(stderr, "vantor36: warning: fluidsynth: %s\n", message);
}

// Installs the handler for each level from panic to debug, once per process, because FluidSynth's
// log functions are global. It runs before the first settings are made so that their messages are
// covered too.
void quietLog(const FluidLibrary& fluid) {
  static const bool once = [&fluid] {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid.fluid_set_log_function(level, logToStderr, nullptr);
    return true;
  }();
  (void)once;
}

class FluidSynth final : public MidiSynth {
 public:
  FluidSynth(const FluidLibrary& fluid, fluid_settings_t* settings, fluid_synth_t* synth)
      : fluid_(fluid), settings_(settings), synth_(synth) {}
  ~FluidSynth() override {
    // The synthesizer goes first, as it still refers to the settings.
    fluid_.delete_fluid_synth(synth_);
    fluid_.delete_fluid_settings(settings_);
  }
  FluidSynth(const FluidSynth&) = delete;
  FluidSynth& operator=(const FluidSynth&) = delete;

  // The message is packed with the status in the low byte: 0x643C90 is status 0x90, a note-on for
  // channel 0, with key 0x3C (60) and velocity 0x64 (100). Data bytes are masked to 7 bits, so
  // they stay in MIDI range.
  void shortMessage(uint32_t message) override {
    const int status = static_cast<int>(message & 0xFF);
    const int channel = status & 0x0F;
    const int d1 = static_cast<int>(message >> 8 & 0x7F);
    const int d2 = static_cast<int>(message >> 16 & 0x7F);
    switch (status & 0xF0) {
      case 0x80: fluid_.fluid_synth_noteoff(synth_, channel, d1); break;
      case 0x90: fluid_.fluid_synth_noteon(synth_, channel, d1, d2); break;  // velocity 0 is a note-off there
      case 0xA0: fluid_.fluid_synth_key_pressure(synth_, channel, d1, d2); break;
      case 0xB0: fluid_.fluid_synth_cc(synth_, channel, d1, d2); break;
      case 0xC0: fluid_.fluid_synth_program_change(synth_, channel, d1); break;
      case 0xD0: fluid_.fluid_synth_channel_pressure(synth_, channel, d1); break;
      // Two 7-bit halves, low one first: d1 = 0 and d2 = 64 give 8192, the centre position.
      case 0xE0: fluid_.fluid_synth_pitch_bend(synth_, channel, d1 | d2 << 7); break;
      default: break;  // not a channel message
    }
  }

  void longMessage(const uint8_t* data, size_t size) override {
    // FluidSynth wants the system exclusive data without its 0xF0 and 0xF7 frame, so a message
    // lacking either byte is dropped.
    if (size < 2 || data[0] != 0xF0 || data[size - 1] != 0xF7) return;
    fluid_.fluid_synth_sysex(synth_, reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 2), nullptr, nullptr,
                      nullptr, 0);
  }

  // Channel -1 stands for all channels.
  void allNotesOff() override { fluid_.fluid_synth_all_notes_off(synth_, -1); }

  // Adds to `out` and never clears it, so the caller supplies interleaved stereo that is silent or
  // already holds other sound. A request for 1200 frames is rendered as 512, 512 and 176.
  void render(float* out, int frames, int) override {
    while (frames > 0) {
      const int n = std::min(frames, kChunkFrames);
      // Left starts at index 0 and right at 1, both stepping by 2, which interleaves them in one
      // buffer.
      fluid_.fluid_synth_write_float(synth_, n, buffer_, 0, 2, buffer_, 1, 2);
      for (int i = 0; i < n * 2; ++i) out[i] += buffer_[i];
      out += static_cast<size_t>(n) * 2;
      frames -= n;
    }
  }

 private:
  const FluidLibrary& fluid_;
  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
  float buffer_[kChunkFrames * 2] = {};
};

}  // namespace

const std::vector<std::string>& systemSoundFonts() {
  static const std::vector<std::string> paths{"/usr/share/sounds/sf2/default-GM.sf2",
                                              "/usr/share/sounds/sf2/TimGM6mb.sf2"};
  return paths;
}

std::string chooseSoundFont(const std::string& asked, const std::vector<std::string>& candidates) {
  // A name asked for is returned unchecked, so a wrong one is reported by makeFluidSynth() and not
  // silently replaced by a system font.
  if (!asked.empty()) return asked;
  for (const std::string& path : candidates) {
    if (isFile(path)) return path;
  }
  return {};
}

std::unique_ptr<MidiSynth> makeFluidSynth(const std::string& soundFont, double gain, int rate, std::string& error) {
  // Tested first, so a missing SoundFont never causes the library to be loaded.
  if (!isFile(soundFont)) {
    error = "no such SoundFont file " + soundFont;
    return nullptr;
  }
  std::string reason;
  const FluidLibrary* library = fluidLibrary(reason);
  if (library == nullptr) {
    error = "FluidSynth cannot start (" + reason + ")";
    return nullptr;
  }
  const FluidLibrary& fluid = *library;
  quietLog(fluid);
  fluid_settings_t* settings = fluid.new_fluid_settings();
  if (settings == nullptr) {
    error = "FluidSynth cannot start";
    return nullptr;
  }
  fluid.fluid_settings_setnum(settings, "synth.sample-rate", rate);
  // A gain of 1 gives 0.2; from 50 upwards the result stays at the limit of 10. These settings
  // come before new_fluid_synth(), which reads them as it builds the synthesizer.
  fluid.fluid_settings_setnum(settings, "synth.gain", std::clamp(kFluidDefaultGain * gain, 0.0, 10.0));
  // Every call comes from the audio thread, one at a time.
  fluid.fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  fluid_synth_t* synth = fluid.new_fluid_synth(settings);
  if (synth == nullptr) {
    fluid.delete_fluid_settings(settings);
    error = "FluidSynth cannot start";
    return nullptr;
  }
  // The 1 resets the channels' presets so that they take their instruments from this font.
  if (fluid.fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
    fluid.delete_fluid_synth(synth);
    fluid.delete_fluid_settings(settings);
    error = "cannot load the SoundFont " + soundFont;
    return nullptr;
  }
  // Ownership of settings and synthesizer passes to the object here; each earlier exit has to free
  // what exists by then.
  return std::make_unique<FluidSynth>(fluid, settings, synth);
}

}  // namespace vantor::platform
