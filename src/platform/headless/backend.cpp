/*
 * Builds the headless platform from its parts in order of dependence. The script is parsed first,
 * so a bad one ends the start before clocks, events or window exist. One clock and its matching
 * Sync then serve the rest, script and window post into the same events object, and the Platform
 * is put together last from parts the backend owns.
 */
#include "platform/headless/backend.h"

#include "platform/freetype/font_files.h"
#include "platform/signals.h"

namespace vantor::platform {

std::unique_ptr<HeadlessBackend> HeadlessBackend::create(const BackendOptions& options, std::string& error) {
  std::unique_ptr<HeadlessBackend> backend(new HeadlessBackend());
  HeadlessBackend& b = *backend;
  b.files_ = std::make_unique<PosixFiles>(b.codec_);

  std::string scriptText = options.scriptText;
  std::string scriptName = "script";
  if (!options.scriptPath.empty()) {
    auto bytes = b.files_->readAll(options.scriptPath);
    if (!bytes) {
      error = "cannot read the input script " + options.scriptPath;
      return nullptr;
    }
    scriptText.assign(bytes->begin(), bytes->end());
    scriptName = options.scriptPath;
  }
  auto actions = parseScript(scriptText, scriptName, error);
  if (!actions) return nullptr;

  b.config_ = std::make_unique<RegistryFile>(options.configDir, b.codec_);
  b.posixProcess_ = std::make_unique<PosixProcess>(options.programDirectory);
  b.process_ = std::make_unique<LoggedProcess>(*b.posixProcess_);

  Clock* clock;
  Sync* sync;
  if (options.virtualClock) {
    // One object is both Clock and Sync here. Its constructor enrols the calling thread as an
    // engine thread and gives it the turn.
    b.virtualClock_ = std::make_unique<VirtualClock>();
    clock = b.virtualClock_.get();
    sync = b.virtualClock_.get();
  } else {
    b.realClock_ = std::make_unique<RealClock>();
    b.threadSync_ = std::make_unique<ThreadSync>();
    clock = b.realClock_.get();
    sync = b.threadSync_.get();
  }

  installSignalHandling();  // main has done it already; tests and tools may not have
  VirtualClock* virtualClock = b.virtualClock_.get();
  // With the real clock the pointer is null and the answer is always false.
  b.events_ = std::make_unique<HeadlessEvents>(*clock, [virtualClock] {
    return virtualClock && virtualClock->deadlocked();
  });
  HeadlessEvents* events = b.events_.get();
  auto post = [events](const Event& event) { events->post(event); };
  b.script_ = std::make_unique<ScriptPlayer>(std::move(*actions), *clock, b.input_, post);
  // Events and script need each other: the script is built with `post`, which needs the events, so
  // the link back is set afterwards.
  b.events_->setScript(b.script_.get());
  b.events_->setSockets(&b.sockets_);
  b.window_ = std::make_unique<HeadlessWindow>(post);
  b.dialogs_ = std::make_unique<HeadlessDialogs>(*b.script_, b.codec_);
  b.loggedDialogs_ = std::make_unique<LoggedDialogs>(*b.dialogs_, b.codec_);

  rememberFontFilesIn(options.configDir);
  b.fonts_ = std::make_unique<FreeTypeRasterizer>(options.fontGothic, options.fontMincho);
  b.audio_ = makeHeadlessAudio(*clock, *sync);
  b.midi_ = std::make_unique<MidiSequencer>(b.audio_.get(), std::make_unique<NullSynth>());

  // Dialogs and process go in as their logging wrappers, so calls through the platform pass
  // through those.
  b.platform_.reset(new Platform{*clock, *sync, *b.events_, *b.window_, *b.loggedDialogs_, *b.config_, *b.files_,
                                 b.codec_, *b.process_, b.instanceLock_, b.input_, *b.fonts_, *b.audio_, *b.midi_,
                                 b.sockets_});
  return backend;
}

// Members go in reverse order of declaration: the platform first, and sound, window, script and
// events before the clocks they were built on.
HeadlessBackend::~HeadlessBackend() = default;

std::unique_ptr<Backend> makeHeadlessBackend(const BackendOptions& options, std::string& error) {
  return HeadlessBackend::create(options, error);
}

}  // namespace vantor::platform
