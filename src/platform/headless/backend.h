// The headless backend: the POSIX files, codec and config file, a virtual
// (or, with --clock real, the real) clock, a virtual window, and an input
// script that plays the player and answers the dialogs. Programs are
// logged, not run; the single-instance lock is not taken.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/freetype/font_rasterizer.h"
#include "platform/headless/audio.h"
#include "platform/headless/clock.h"
#include "platform/headless/dialogs.h"
#include "platform/headless/events.h"
#include "platform/headless/input.h"
#include "platform/headless/process.h"
#include "platform/headless/script.h"
#include "platform/headless/window.h"
#include "platform/logged_dialogs.h"
#include "platform/midi_sequencer.h"
#include "platform/cp932_codec.h"
#include "platform/posix/files.h"
#include "platform/posix/process.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/registry_file.h"
#include "platform/posix/sockets.h"
#include "platform/posix/thread_sync.h"

namespace vantor::platform {

class HeadlessBackend final : public Backend {
 public:
  // Null with `error` set when the backend cannot start: an unreadable
  // script, or a syntax error in it ("NAME:LINE: ...").
  // The script is options.scriptPath, else options.scriptText (may be empty).
  // Must be called on the thread that runs the engine.
  static std::unique_ptr<HeadlessBackend> create(const BackendOptions& options, std::string& error);
  ~HeadlessBackend() override;

  Platform& platform() override { return *platform_; }
  const std::vector<BoxRecord>& boxes() const override { return loggedDialogs_->records(); }
  void setScriptRefill(ScriptRefill refill) override { script_->setRefill(std::move(refill)); }
  const std::vector<std::string>& refilledScript() const override { return script_->refilled(); }

  HeadlessInput& input() { return input_; }
  HeadlessWindow& window() { return *window_; }
  HeadlessEvents& events() { return *events_; }
  HeadlessDialogs& dialogs() { return *dialogs_; }
  ScriptPlayer& script() { return *script_; }
  // Null when the clock is the real one.
  VirtualClock* virtualClock() { return virtualClock_.get(); }
  ClockedAudioOutput& audio() { return *audio_; }

 private:
  HeadlessBackend() = default;

  Cp932Codec codec_;
  std::unique_ptr<PosixFiles> files_;
  std::unique_ptr<RegistryFile> config_;
  std::unique_ptr<PosixProcess> posixProcess_;
  std::unique_ptr<LoggedProcess> process_;
  NoInstanceLock instanceLock_;
  std::unique_ptr<VirtualClock> virtualClock_;
  std::unique_ptr<RealClock> realClock_;
  std::unique_ptr<ThreadSync> threadSync_;
  HeadlessInput input_;
  std::unique_ptr<HeadlessEvents> events_;
  std::unique_ptr<ScriptPlayer> script_;
  std::unique_ptr<HeadlessWindow> window_;
  std::unique_ptr<HeadlessDialogs> dialogs_;
  std::unique_ptr<LoggedDialogs> loggedDialogs_;
  std::unique_ptr<FreeTypeRasterizer> fonts_;
  std::unique_ptr<ClockedAudioOutput> audio_;  // after the clock: its thread is an engine thread
  std::unique_ptr<MidiSequencer> midi_;        // a null synthesizer on the MIDI line, in engine time
  PosixSockets sockets_;
  std::unique_ptr<Platform> platform_;
};

}  // namespace vantor::platform
