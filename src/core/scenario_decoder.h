// The engine object: owns every subsystem's state for one run and
// implements one operation per command character.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "core/call_stack.h"
#include "core/decoder_base.h"
#include "core/engine_settings.h"
#include "core/message_sink.h"
#include "core/scenario_reader.h"
#include "host/host_window.h"
#include "host/run_control.h"
#include "platform/platform.h"

namespace vantor::core {

// Start-up outcome of `start`.
enum class StartState : uint8_t { Ok = 0, PageMissing = 1, SetMissing = 2 };

class ScenarioDecoder final : public DecoderBase {
 public:
  ScenarioDecoder(platform::Platform& platform, host::RunControl& run, archive::Configuration& configuration,
                  const EngineSettings& settings);
  ~ScenarioDecoder() override;
  ScenarioDecoder(const ScenarioDecoder&) = delete;
  ScenarioDecoder& operator=(const ScenarioDecoder&) = delete;

  bool start(void* instance, const archive::VolumeNames& names);
  // Creates the window and the 640 × 400 screen.
  bool setUpScreen(int width, int height, bool fullScreen);
  // One command; 0 ends the main loop.
  uint8_t step();
  void shutDown();

  // Slots 0 to 3.
  bool openResources(const archive::VolumeNames& names) override;
  bool attachInstance(void* instance) override;
  void closeTextWindows() override;
  bool readCommand(uint8_t& command) override;

  // Flow control.
  bool commandAssign() override;
  bool commandIf() override;
  bool commandJump() override;
  bool commandSubroutine() override;
  bool commandLoop() override;
  bool commandLoopEnd() override;
  bool commandPageCall() override;
  bool commandPageCallShort() override;
  bool commandPageJump() override;
  bool commandO() override;

  // Call-stack control ('U').
  bool commandU() override;

  // Commands whose families this build does not have yet.
  bool commandMenu() override { return notBuilt(']'); }
  bool commandDataPointer() override { return notBuilt('#'); }
  bool commandMenuItem() override { return notBuilt('$'); }
  bool commandA() override { return notBuilt('A'); }
  bool commandB() override { return notBuilt('B'); }
  bool commandC() override { return notBuilt('C'); }
  bool commandD() override { return notBuilt('D'); }
  bool commandE() override { return notBuilt('E'); }
  bool commandF() override { return notBuilt('F'); }
  bool commandG() override { return notBuilt('G'); }
  bool commandH() override { return notBuilt('H'); }
  bool commandI() override { return notBuilt('I'); }
  bool commandJ() override { return notBuilt('J'); }
  bool commandK() override { return notBuilt('K'); }
  bool commandL() override { return notBuilt('L'); }
  bool commandM() override { return notBuilt('M'); }
  bool commandN() override { return notBuilt('N'); }
  bool commandP() override { return notBuilt('P'); }
  bool commandQ() override { return notBuilt('Q'); }
  bool commandR() override { return notBuilt('R'); }
  bool commandS() override { return notBuilt('S'); }
  bool commandT() override { return notBuilt('T'); }
  bool commandV() override { return notBuilt('V'); }
  bool commandW() override { return notBuilt('W'); }
  bool commandX() override { return notBuilt('X'); }
  bool commandY() override { return notBuilt('Y'); }
  bool commandZ() override { return notBuilt('Z'); }

  // State read by the end state, the tests and the other families.
  host::HostWindow& hostWindow() { return host_; }
  const host::HostWindow& hostWindow() const { return host_; }
  ScenarioReader& reader() { return reader_; }
  const ScenarioReader& reader() const { return reader_; }
  CallStack& callStack() { return callStack_; }
  const CallStack& callStack() const { return callStack_; }
  MessageSink& messages() { return *messages_; }
  const MessageSink& messages() const { return *messages_; }
  StartState state() const { return state_; }
  uint32_t startTick() const { return startTick_; }
  uint16_t pageReturnValue() const { return pageReturnValue_; }
  std::string& pendingText() { return pendingText_; }
  bool defining() const { return defining_; }
  void setDefining(bool on) { defining_ = on; }
  bool messageDisplay() const { return messageDisplay_; }
  void setMessageDisplay(bool on) { messageDisplay_ = on; }
  const EngineSettings& settings() const { return settings_; }

  // The one place where the interpreter waits for the player to press a
  // key, with the repeat guard; false when the run is ending.
  bool waitKeyWithRepeatGuard();
  // True once the run is ending: a confirmed quit, a limit, a signal.
  bool stopping() const { return host_.quitRequested() || run_.ended(); }

 private:
  bool dispatch(int slot);
  bool notBuilt(char letter);
  void traceCommand(uint8_t command) const;
  void writeBack(uint16_t page, uint16_t index, uint16_t value) { reader_.variables().set({page, index}, value); }
  void jumpTo(uint32_t address) { reader_.setPosition(static_cast<int32_t>(address)); }
  void pageReturn();

  platform::Platform& platform_;
  host::RunControl& run_;
  archive::Configuration& configuration_;
  EngineSettings settings_;
  // Members in construction order.
  host::HostWindow host_;
  uint32_t startTick_;
  std::string pendingText_;
  ScenarioReader reader_;
  StartState state_ = StartState::Ok;
  archive::ArchiveSet dataSet_;
  archive::CachedArchiveSet pictureSet_;
  bool captureOn_ = false;
  uint32_t captureIndex_ = 1;
  archive::CachedArchiveSet waveSet_;
  archive::ArchiveSet midiSet_;
  std::array<uint8_t, 4> networkAddress_{};
  archive::VolumeNameTable saveNames_;
  std::unique_ptr<MessageSink> messages_;
  CallStack callStack_;

  void* instance_ = nullptr;
  bool defining_ = false;
  bool messageDisplay_ = true;
  uint16_t pageReturnValue_ = 0;
};

}  // namespace vantor::core
