// The engine object and its run loop.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "core/command_coverage.h"
#include "core/random_generator.h"
#include "core/timers.h"
#include "core/engine_settings.h"
#include "core/float_registers.h"
#include "graphics/graphics.h"
#include "graphics/picture_areas.h"
#include "graphics/picture_loader.h"
#include "graphics/tile_map.h"
#include "host/host_window.h"
#include "host/input_dialogs.h"
#include "host/run_control.h"
#include "input/input_state.h"
#include "input/selection_menu.h"
#include "net/network.h"
#include "platform/platform.h"
#include "saves/external_files.h"
#include "script/call_stack.h"
#include "script/dispatcher.h"
#include "script/scenario_reader.h"
#include "sound/sound_system.h"
#include "text/message_capture.h"
#include "text/message_window.h"
#include "text/text_facet.h"
#include "text/text_window.h"

namespace vantor::core {

// Start-up outcome of `start`.
enum class StartState : uint8_t { Ok = 0, PageMissing = 1, SetMissing = 2 };

struct CommandFamilies;

// The engine object: owns every subsystem's state for one run, wires each
// command family's context, and runs one command per step through the
// dispatcher built from the families' rows.
class ScenarioDecoder final {
 public:
  ScenarioDecoder(platform::Platform& platform, host::RunControl& run, archive::Configuration& configuration,
                  const EngineSettings& settings);
  ~ScenarioDecoder();
  ScenarioDecoder(const ScenarioDecoder&) = delete;
  ScenarioDecoder& operator=(const ScenarioDecoder&) = delete;

  bool start(void* instance, const archive::VolumeNames& names);
  // Another game on this engine: the state of the scenario (reader,
  // variables, strings, call stack, text and capture, timers, random
  // numbers, areas, tiles, picture placement and options, float registers,
  // the window's title and switches, key waits, the commands seen, the text
  // windows' fields, the font settings, the network) as construction left
  // it, the random numbers seeded with `randomSeed` (construction seeds
  // them from the clock); every sound stopped; the game's files, save slots
  // and its scenario, picture, data, wave and MIDI sets closed, for `start`
  // to open the next game's. The window, the screen and the mixer lines stay
  // as they are.
  void restart(uint32_t randomSeed);
  // Creates the window and the 640 × 400 screen.
  bool setUpScreen(int width, int height, bool fullScreen);
  // One command; 0 ends the main loop.
  uint8_t step();
  // Commands one after another, at most `most`, until one raises the
  // attention word (the pump has work then): what the main loop runs
  // between two pumps. 0 ends the main loop.
  uint8_t runQuiet(uint32_t most);
  // One turn of the main loop: the pump, then the quiet commands up to the
  // next look at the attention word. 0 ends the main loop (a quit taken
  // from the queue ends the run as Quit).
  uint8_t runTurn();
  void shutDown();

  // Reads the next command byte, printing the message text before it.
  bool readCommand(uint8_t& command);

  // State read by the end state and the tests.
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
  script::ScenarioReader& reader() { return reader_; }
  const script::ScenarioReader& reader() const { return reader_; }
  script::CallStack& callStack() { return callStack_; }
  const script::CallStack& callStack() const { return callStack_; }
  input::InputState& input() { return input_; }
  RandomGenerator& random() { return random_; }
  bool waitCancel() const { return waitCancel_; }
  text::MessageSink& messages() { return messageWindow_; }
  const text::MessageSink& messages() const { return messageWindow_; }
  // The font, the message window and the selection window.
  text::TextFacet& textFacet() { return textFacet_; }
  text::MessageWindow& messageWindow() { return messageWindow_; }
  input::SelectionMenu& selectionWindow() { return selectionWindow_; }
  const input::SelectionMenu& selectionWindow() const { return selectionWindow_; }
  // The commands dispatched (positions kept with --coverage-out) and the last one.
  const CommandCoverage& coverage() const { return coverage_; }
  StartState state() const { return state_; }
  uint32_t startTick() const { return startTick_; }
  uint16_t pageReturnValue() const { return pageReturnValue_; }
  std::string& pendingText() { return pendingText_; }
  const std::string& pendingText() const { return pendingText_; }
  bool defining() const { return defining_; }
  void setDefining(bool on) { defining_ = on; }
  bool messageDisplay() const { return messageDisplay_; }
  void setMessageDisplay(bool on) { messageDisplay_ = on; }
  bool captureOn() const { return capture_.on; }
  uint32_t captureIndex() const { return capture_.index; }
  FloatRegisters& floatRegisters() { return floatRegisters_; }
  // The save slots, where the game's written files go, and its open files.
  archive::SaveStore& saves() { return saves_; }
  // The dialogs of 'MI', 'MJ' and 'NI' (not owned); null cancels every one.
  void setInputDialogs(host::InputDialogs* dialogs) { inputDialogs_ = dialogs; }
  const EngineSettings& settings() const { return settings_; }
  // The dispatch array built from the families' rows.
  const script::Dispatcher& dispatcher() const { return dispatcher_; }

  // The one place where the interpreter waits for the player to press a
  // key, with the repeat guard; false when the run is ending.
  bool waitKeyWithRepeatGuard();
  // True once the run is ending: a confirmed quit, a limit, a signal.
  bool stopping() const { return host_.quitRequested() || run_.ended(); }

 private:
  bool openResources(const archive::VolumeNames& names);
  void closeTextWindows();
  static bool notBuilt(void* decoder, uint8_t command);
  void traceCommand(uint8_t command) const;
  // One command, and what follows it: false ends the run.
  bool runCommand();
  bool dispatchDecoded(const script::DecodedCommand& decoded);
  bool runDecoded(const script::DecodedCommand& decoded);
  bool runBytes();
  uint8_t finishCommand(bool ok, bool limitsDue);
  uint8_t runQuietChecked(uint32_t most);
  uint8_t runQuietPlain(uint32_t most);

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
  script::ScenarioReader reader_;
  StartState state_ = StartState::Ok;
  archive::ArchiveSet dataSet_;
  archive::CachedArchiveSet pictureSet_;
  graphics::PictureLoader pictures_{pictureSet_, platform_.files};
  graphics::AreaTable areas_;
  graphics::TileMap tileMap_;  // the 'V' commands' map
  text::MessageCapture capture_;
  archive::CachedArchiveSet waveSet_;
  archive::ArchiveSet midiSet_;
  sound::SoundSystem sound_{platform_, waveSet_, midiSet_, settings_.variant != Variant::V314a};
  // The network client and relay server; the stored join address lives in its dialog.
  net::Network network_{platform_.sockets, platform_.dialogs};
  archive::VolumeNameTable saveNames_;
  // The save slots and the data files the game writes, and its open files.
  archive::SaveStore saves_{platform_.files};
  saves::ExternalFiles openFiles_{platform_.files, saves_};
  input::SelectionMenu selectionWindow_;
  text::MessageWindow messageWindow_;
  input::InputState input_;
  script::CallStack callStack_;
  RandomGenerator random_{platform_.clock.ticks()};
  Timers timers_{platform_.clock.ticks()};
  bool waitCancel_ = false;
  // The platform's number, text and in-place dialogs, installed at construction.
  host::InputDialogSet hostDialogs_{platform_.dialogs, &host_};
  // The desktop when the main window object was made ('ZZ' 9).
  platform::Size desktopAtStart_ = platform_.window.desktopSize();
  int desktopDepthAtStart_ = platform_.window.desktopDepth();
  FloatRegisters floatRegisters_;
  host::InputDialogs* inputDialogs_ = nullptr;
  CommandCoverage coverage_;

  void* instance_ = nullptr;
  bool defining_ = false;
  bool messageDisplay_ = true;
  uint16_t pageReturnValue_ = 0;
  // Each family's context, wired to the members above, and the dispatch
  // array built from the families' rows.
  std::unique_ptr<CommandFamilies> families_;
  script::Dispatcher dispatcher_;
};

}  // namespace vantor::core
