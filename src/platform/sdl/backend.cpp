// The SDL backend: a real window, the system clock and the POSIX pieces.
#include <SDL.h>

#include <memory>

#include "platform/backend.h"
#include "platform/freetype/font_files.h"
#include "platform/freetype/font_rasterizer.h"
#include "platform/logged_dialogs.h"
#include "platform/cp932_codec.h"
#include "platform/posix/files.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/process.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/registry_file.h"
#include "platform/posix/sockets.h"
#include "platform/posix/thread_sync.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/compose_cache.h"
#include "platform/sdl/midi.h"
#include "platform/sdl/session_bus.h"
#include "platform/sdl/dialogs.h"
#include "platform/sdl/events.h"
#include "platform/sdl/input.h"
#include "platform/signals.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_memory.h"

namespace vantor::platform {
namespace {

// SDL's video subsystem for the life of the backend.
class SdlSession {
 public:
  SdlSession() = default;
  ~SdlSession() {
    if (started_) SDL_Quit();
  }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;

  bool start(const std::string& configDir, std::string& error) {
    // SIGINT, SIGTERM and SIGHUP are ours (platform/signals.h: they end the
    // run, not ask to quit); main has installed them, tests may not have.
    installSignalHandling();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window is the close box (Close), never a quit by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    useComposeCache(configDir);
    skipHopelessBusLaunch();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot open the display (") + SDL_GetError() +
              "); set DISPLAY or WAYLAND_DISPLAY, or run with --headless";
      return false;
    }
    started_ = true;
    return true;
  }

 private:
  bool started_ = false;
};

class SdlBackend final : public Backend {
 public:
  SdlBackend(std::unique_ptr<SdlSession> session, const BackendOptions& options)
      : session_(std::move(session)),
        files_(codec_),
        config_(options.configDir, codec_),
        process_(options.programDirectory),
        window_(codec_, rememberedWindowOptions(
                            SdlWindowOptions{options.scale, options.fit, false, options.fullScreen, options.renderer},
                            options.scale > 0 || options.fit, options.linearFilter, config_)),
        pump_(window_, clock_, latch_, lock_, sockets_),
        input_(window_, latch_),
        sdlDialogs_(window_, pump_, codec_, files_),
        dialogs_(sdlDialogs_, codec_),
        fonts_(options.fontGothic, options.fontMincho),
        audio_(makeSdlAudio(options.mute, clock_, sync_)),
        midi_(makeSdlMidi(*audio_, options.soundFont, options.midiGain)),
        platform_{clock_, sync_, pump_, window_, dialogs_, config_, files_, codec_, process_, lock_, input_, fonts_,
                  *audio_, *midi_, sockets_} {
    // A waiting main thread wakes to show what a drawing thread changed,
    // and when an engine thread ends (a fade or an effect a wait is for).
    window_.onFrameChanged([this] { pump_.wake(); });
    sync_.onThreadEnd([this] { pump_.wake(); });
  }

  ~SdlBackend() override {
    const SdlWindowOptions& shown = window_.options();
    rememberWindow(config_, window_.scale(), shown.fit, shown.linearFilter);
  }
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  Platform& platform() override { return platform_; }
  const std::vector<BoxRecord>& boxes() const override { return dialogs_.records(); }

 private:
  std::unique_ptr<SdlSession> session_;  // first in, last out
  RealClock clock_;
  ThreadSync sync_;
  Cp932Codec codec_;
  PosixFiles files_;
  RegistryFile config_;
  PosixProcess process_;
  FileInstanceLock lock_;
  PosixSockets sockets_;
  SdlWindow window_;
  KeyLatch latch_;
  SdlEventPump pump_;
  SdlInput input_;
  SdlDialogs sdlDialogs_;
  LoggedDialogs dialogs_;
  FreeTypeRasterizer fonts_;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<MidiSequencer> midi_;
  Platform platform_;
};

}  // namespace

std::unique_ptr<Backend> makeSdlBackend(const BackendOptions& options, std::string& error) {
  auto session = std::make_unique<SdlSession>();
  if (!session->start(options.configDir, error)) return nullptr;
  rememberFontFilesIn(options.configDir);
  return std::make_unique<SdlBackend>(std::move(session), options);
}

}  // namespace vantor::platform
