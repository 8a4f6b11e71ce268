/*
 * Runs one session from start-up to exit status. runEntryPoint settles the instance lock and the
 * companion program before it builds an Application, then calls init and, only when that
 * succeeded, run. init finds the volume names and starts the decoder, and run opens the screen and
 * turns the decoder until it has nothing left to do. A false from either one becomes InitFailed
 * and status 1.
 */
#include "core/application.h"

#include <cstdio>

#include "archive/discovery.h"
#include "core/messages.h"

namespace vantor::core {

// Members are built in declaration order, so configuration_ must stay declared ahead of decoder_,
// which takes it as an argument.
Application::Application(platform::Platform& platform, host::RunControl& run, const EngineSettings& settings)
    : platform_(platform),
      configuration_(platform.config),
      decoder_(std::make_unique<ScenarioDecoder>(platform, run, configuration_, settings)) {}

// Resetting here destroys the decoder while the other members, commandLine_ among them, still
// exist.
Application::~Application() { decoder_.reset(); }

void Application::showError(const char* sjisText, const std::string& detail) {
  platform_.dialogs.messageBox(sjisText, std::string(kProductText), platform::BoxButtons::Ok, detail);
}

bool Application::init(void* instance, const std::string& commandLine) {
  // Only the low byte counts: 0x0A03 gives 3 and is refused, 0x0004 gives 4 and passes.
  if ((platform_.systemVersion & 0xFF) <= 3) {
    platform_.dialogs.messageBox(kOldSystemMessage, std::nullopt, platform::BoxButtons::Ok);
    return false;
  }
  commandLine_ = commandLine;
  archive::VolumeNames names;
  archive::discoverVolumeNames(commandLine_, platform_, configuration_, names);
  if (decoder_ == nullptr) return false;
  if (decoder_->start(instance, names)) return true;
  const bool pageMissing = decoder_->state() == StartState::PageMissing;
  // The scenario set's own account of the problem wins; the general text fills in only when that
  // is empty and page 1 is missing.
  std::string detail = decoder_->reader().scenarioSet().problem();
  if (detail.empty() && pageMissing) detail = "the scenario volumes hold no page 1";
  showError(pageMissing ? kScenarioMissingMessage : kInitErrorMessage, detail);
  return false;
}

bool Application::run(void* /*instance*/) {
  std::optional<bool> stored = configuration_.readFullScreenFlag();
  // A value in the settings overrides the stored flag, so false there beats a stored true. With
  // neither present the result is false.
  bool fullScreen = decoder_->settings().fullScreen.value_or(stored && *stored);
  if (!decoder_->setUpScreen(640, 400, fullScreen)) {
    showError(kScreenInitErrorMessage);
    return false;
  }
  // All the work happens in the condition; a turn that returns 0 ends the loop.
  while (decoder_->runTurn() != 0) {
  }
  decoder_->shutDown();
  return true;
}

int runEntryPoint(platform::Platform& platform, host::RunControl& run, const EngineSettings& settings,
                  const std::string& commandLine, bool takeInstanceLock,
                  const std::function<void(Application*)>& inspect,
                  const std::function<void(Application&)>& created) {
  if (takeInstanceLock && !platform.instanceLock.acquire("QuillVantor35")) {
    if (platform.instanceLock.holderAsked()) {
      std::fprintf(stderr, "vantor36: another copy is already running; its window was brought to the front\n");
    } else {
      // The first copy could not be reached: say so where a player who
      // started it from a menu looks.
      std::fprintf(stderr, "vantor36: another copy is already running\n");
      platform.dialogs.messageBox(kAlreadyRunningMessage, std::string(kProductText), platform::BoxButtons::Ok,
                                  "the copy holding the lock did not answer");
    }
    run.end(host::EndReason::InitFailed);
    if (inspect) inspect(nullptr);
    return 1;
  }
  // The companion program runs first; window messages keep flowing while
  // it does.
  if (auto companion = platform.process.findOnSearchPath("QUILL.EXE")) {
    if (auto child = platform.process.start(*companion)) {
      while (child->running()) {
        platform::Event event;
        // Only a signal is acted on here. It marks the run as ended, but the loop still lasts
        // until the companion exits.
        if (platform.events.poll(event) && event.type == platform::EventType::Signal) {
          run.end(host::EndReason::Signal);
        }
        platform.events.idlePoll();
      }
    }
  }
  // A run ended during the companion counts as a normal exit, so the status is 0 and no
  // Application is built.
  if (run.ended()) {
    if (inspect) inspect(nullptr);
    return 0;
  }
  Application application(platform, run, settings);
  if (created) created(application);
  bool ok = application.init(nullptr, commandLine) && application.run(nullptr);
  // The reason is set before inspect is called, so the callback sees the final state while the
  // application still exists.
  if (!ok) run.end(host::EndReason::InitFailed);
  if (inspect) inspect(&application);
  return ok ? 0 : 1;
}

}  // namespace vantor::core
