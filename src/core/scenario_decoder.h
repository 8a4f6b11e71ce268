// The engine object: owns every subsystem's state for one run and
// implements one operation per command character.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "core/call_stack.h"
#include "core/input_dialogs.h"
#include "core/random_generator.h"
#include "core/timers.h"
#include "core/decoder_base.h"
#include "core/engine_settings.h"
#include "core/float_registers.h"
#include "core/message_sink.h"
#include "core/scenario_reader.h"
#include "graphics/graphics.h"
#include "graphics/picture_areas.h"
#include "graphics/picture_loader.h"
#include "host/host_window.h"
#include "host/input_dialogs.h"
#include "host/run_control.h"
#include "input/input_state.h"
#include "input/selection_menu.h"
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
  bool commandMenu() override;  // selection menu
  bool commandDataPointer() override;  // data pointer
  bool commandMenuItem() override;  // menu items
  bool commandB() override;  // text windows
  bool commandC() override;  // drawing primitives
  bool commandD() override;  // array pages and bindings
  bool commandE() override;  // screen areas
  bool commandF() override;  // data tables
  bool commandG() override;  // pictures
  bool commandH() override;  // number display
  bool commandJ() override;  // picture placement
  bool commandK() override { return notBuilt('K'); }
  bool commandL() override { return notBuilt('L'); }
  bool commandM() override;  // strings
  bool commandN() override;  // numeric and array arithmetic
  bool commandP() override;  // palette, picture options, fades
  bool commandQ() override { return notBuilt('Q'); }
  bool commandR() override;  // line feed
  bool commandS() override { return notBuilt('S'); }
  bool commandT() override;  // text cursor
  bool commandV() override { return notBuilt('V'); }
  bool commandX() override;  // string into the message text
  bool commandY() override;  // settings and waits
  bool commandZ() override;  // system settings, clocks and machine facts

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
  RandomGenerator& random() { return random_; }
  bool waitCancel() const { return waitCancel_; }
  MessageSink& messages() { return messageWindow_; }
  const MessageSink& messages() const { return messageWindow_; }
  // The font, the message window and the selection window.
  text::TextFacet& textFacet() { return textFacet_; }
  text::MessageWindow& messageWindow() { return messageWindow_; }
  input::SelectionMenu& selectionWindow() { return selectionWindow_; }
  StartState state() const { return state_; }
  uint32_t startTick() const { return startTick_; }
  uint16_t pageReturnValue() const { return pageReturnValue_; }
  std::string& pendingText() { return pendingText_; }
  bool defining() const { return defining_; }
  void setDefining(bool on) { defining_ = on; }
  bool messageDisplay() const { return messageDisplay_; }
  void setMessageDisplay(bool on) { messageDisplay_ = on; }
  bool captureOn() const { return captureOn_; }
  uint32_t captureIndex() const { return captureIndex_; }
  FloatRegisters& floatRegisters() { return floatRegisters_; }
  // The dialogs of 'MI', 'MJ' and 'NI' (not owned); null cancels every one.
  void setInputDialogs(InputDialogs* dialogs) { inputDialogs_ = dialogs; }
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
  // System commands: the 'Z' families with a selector byte, 'Y' 3, 'UP'.
  bool settingColour(uint16_t item, uint16_t value);
  bool debugBox(uint8_t b);
  bool clockCommand(uint8_t b);
  bool machineFact(uint8_t b);
  bool timedWait(uint16_t m);
  bool startProgramCommand(uint8_t b);
  // Stores consecutive values from v, as far as v's page reaches.
  void storeValues(VariableAddress v, std::initializer_list<uint32_t> values);
  // 'MG' and 'ND': the sub-commands selected by the byte k.
  bool captureSetting(uint8_t k);
  bool floatRegisterCommand(uint8_t k);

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
  input::SelectionMenu selectionWindow_;
  text::MessageWindow messageWindow_;
  input::InputState input_;
  CallStack callStack_;
  RandomGenerator random_{platform_.clock.ticks()};
  Timers timers_{platform_.clock.ticks()};
  bool waitCancel_ = false;
  // The platform's number, text and in-place dialogs, installed at construction.
  host::InputDialogSet hostDialogs_{platform_.dialogs, &host_};
  // The desktop when the main window object was made ('ZZ' 9).
  platform::Size desktopAtStart_ = platform_.window.desktopSize();
  int desktopDepthAtStart_ = platform_.window.desktopDepth();
  // 'ZC' 11: stored, read by nothing.
  uint16_t unusedSetting_ = 0;
  FloatRegisters floatRegisters_;
  InputDialogs* inputDialogs_ = nullptr;

  void* instance_ = nullptr;
  bool defining_ = false;
  bool messageDisplay_ = true;
  uint16_t pageReturnValue_ = 0;
};

}  // namespace vantor::core
