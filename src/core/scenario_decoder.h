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
#include "graphics/graphics.h"
#include "graphics/picture_areas.h"
#include "graphics/picture_loader.h"
#include "host/host_window.h"
#include "host/run_control.h"
#include "input/input_state.h"
#include "platform/platform.h"
#include "text/message_window.h"
#include "text/text_facet.h"
#include "text/text_window.h"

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

  // Screen commands ('W').
  bool commandW() override;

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

  // Key wait ('A') and input ('I').
  bool commandA() override;
  bool commandI() override;

  // Call-stack control ('U').
  bool commandU() override;

  // Commands whose families this build does not have yet.
  bool commandMenu() override { return notBuilt(']'); }
  bool commandDataPointer() override { return notBuilt('#'); }
  bool commandMenuItem() override { return notBuilt('$'); }
  bool commandB() override;  // text windows
  bool commandC() override;  // drawing primitives
  bool commandD() override { return notBuilt('D'); }
  bool commandE() override;  // screen areas
  bool commandF() override { return notBuilt('F'); }
  bool commandG() override;  // pictures
  bool commandH() override;  // number display
  bool commandJ() override;  // picture placement
  bool commandK() override { return notBuilt('K'); }
  bool commandL() override { return notBuilt('L'); }
  bool commandM() override { return notBuilt('M'); }
  bool commandN() override { return notBuilt('N'); }
  bool commandP() override;  // palette, picture options, fades
  bool commandQ() override { return notBuilt('Q'); }
  bool commandR() override;  // line feed
  bool commandS() override { return notBuilt('S'); }
  bool commandT() override;  // text cursor
  bool commandV() override { return notBuilt('V'); }
  bool commandX() override { return notBuilt('X'); }
  bool commandY() override { return notBuilt('Y'); }
  bool commandZ() override { return notBuilt('Z'); }

  // State read by the end state, the tests and the other families.
  host::HostWindow& hostWindow() { return host_; }
  const host::HostWindow& hostWindow() const { return host_; }
  // The current screen and its owner; the context is null before set-up.
  graphics::ScreenOwner& screens() { return screens_; }
  const graphics::ScreenOwner& screens() const { return screens_; }
  graphics::GraphicsContext* graphics() { return screens_.context(); }
  // The picture loader with its options and overrides, and the 'E' areas.
  graphics::PictureLoader& pictures() { return pictures_; }
  const graphics::AreaTable& areas() const { return areas_; }
  const graphics::GraphicsContext* graphics() const { return screens_.context(); }
  ScenarioReader& reader() { return reader_; }
  const ScenarioReader& reader() const { return reader_; }
  CallStack& callStack() { return callStack_; }
  const CallStack& callStack() const { return callStack_; }
  input::InputState& input() { return input_; }
  MessageSink& messages() { return messageWindow_; }
  const MessageSink& messages() const { return messageWindow_; }
  // The font, the message window and the selection window.
  text::TextFacet& textFacet() { return textFacet_; }
  text::MessageWindow& messageWindow() { return messageWindow_; }
  text::TextWindow& selectionWindow() { return selectionWindow_; }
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
  // The message capture hook of 'R' and of 'A'.
  void captureLineFeed();
  void captureKeyWait();
  void emptyCaptureTarget();
  // B21 to B24 and B31 to B34: a corner or the size of a slot into two variables.
  bool readSlotQuery(uint8_t sub);
  // A fade ('PF', 'PW') or a transition ('CE', 'CD') with its input polling.
  bool fadeCommand(graphics::FadeKind kind, uint32_t durationMs, bool withKey, uint16_t key);
  bool transitionCommand(graphics::EffectTable table);

  platform::Platform& platform_;
  host::RunControl& run_;
  archive::Configuration& configuration_;
  EngineSettings settings_;
  // Members in construction order.
  host::HostWindow host_;
  graphics::ScreenOwner screens_;
  text::TextFacet textFacet_;
  uint32_t startTick_;
  std::string pendingText_;
  ScenarioReader reader_;
  StartState state_ = StartState::Ok;
  archive::ArchiveSet dataSet_;
  archive::CachedArchiveSet pictureSet_;
  graphics::PictureLoader pictures_{pictureSet_, platform_.files};
  graphics::AreaTable areas_;
  bool captureOn_ = false;
  uint32_t captureIndex_ = 1;
  uint32_t captureStart_ = 0;
  bool captureLineSplit_ = true;
  uint8_t captureMode_ = 0;
  archive::CachedArchiveSet waveSet_;
  archive::ArchiveSet midiSet_;
  std::array<uint8_t, 4> networkAddress_{};
  archive::VolumeNameTable saveNames_;
  text::TextWindow selectionWindow_;
  text::MessageWindow messageWindow_;
  input::InputState input_;
  CallStack callStack_;

  void* instance_ = nullptr;
  bool defining_ = false;
  bool messageDisplay_ = true;
  uint16_t pageReturnValue_ = 0;
};

}  // namespace vantor::core
