#include "core/scenario_decoder.h"

#include <cstdio>

#include "core/command_families.h"
#include "core/messages.h"
#include "platform/attention.h"

namespace vantor::core {
namespace {

// Commands run between two looks at the attention word by the pump; the
// word itself ends a turn sooner.
constexpr uint32_t kQuietCommands = 65536;
constexpr int32_t kPictureBudget = 4194304;
constexpr int32_t kWaveBudget = 1048576;
// Where the two text windows start.
constexpr text::TextSlot kSelectionSlot{450, 100, 599, 199, true};
constexpr text::TextSlot kMessageSlot{100, 300, 499, 389, false};

bool isBlankStart(const std::string& text, size_t at, size_t& width) {
  auto c = static_cast<uint8_t>(text[at]);
  if (c == 0x20) {
    width = 1;
    return true;
  }
  if (c == 0x81 && at + 1 < text.size() && static_cast<uint8_t>(text[at + 1]) == 0x40) {
    width = 2;
    return true;
  }
  return false;
}

}  // namespace

ScenarioDecoder::ScenarioDecoder(platform::Platform& platform, host::RunControl& run,
                                 archive::Configuration& configuration, const EngineSettings& settings)
    : platform_(platform),
      run_(run),
      configuration_(configuration),
      settings_(settings),
      host_(platform, run),
      screens_(host_, settings.variant == Variant::V314a ? graphics::DepthRule::Keep16
                                                          : graphics::DepthRule::Promote16To24),
      textFacet_(platform.fonts, platform.codec),
      startTick_(platform.clock.ticks()),
      reader_(platform),
      dataSet_(platform),
      pictureSet_(platform, kPictureBudget),
      waveSet_(platform, kWaveBudget),
      midiSet_(platform),
      selectionWindow_(screens_, graphics::TextWindowSlot::Selection, textFacet_, platform.clock),
      messageWindow_(screens_, graphics::TextWindowSlot::Message, textFacet_, platform.clock),
      input_(platform, host_),
      families_(new CommandFamilies{
          .flow = {reader_, callStack_, pageReturnValue_},
          .callStack = {reader_, callStack_, platform.dialogs, platform.files, platform.process, platform.codec},
          .strings = {reader_, pendingText_, capture_, messageDisplay_, inputDialogs_, host_, run_, platform.dialogs},
          .arrays = {reader_, inputDialogs_, floatRegisters_, pendingText_, host_, run_},
          .system = {reader_, messageWindow_, selectionWindow_, textFacet_, pictures_, screens_, input_, random_,
                     timers_, platform, desktopAtStart_, desktopDepthAtStart_, waitCancel_},
          .draw = {reader_, screens_, input_, platform.sync, platform.clock},
          .areas = {reader_, areas_, screens_},
          .palette = {reader_, screens_, pictures_, input_, platform.sync, platform.clock},
          .pictures = {reader_, pictures_, screens_},
          .screen = {reader_, screens_},
          .sprites = {reader_, tileMap_, screens_, input_, platform.sync, platform.clock},
          .text = {reader_, screens_, messageWindow_, selectionWindow_, textFacet_, host_, input_, capture_,
                   pendingText_},
          .input = {reader_, input_, host_},
          .menu = {reader_, selectionWindow_, messageWindow_, screens_, input_, host_, platform.events, pendingText_,
                   defining_},
          .sound = {reader_, sound_},
          .saves = {reader_, callStack_, saves_, openFiles_, selectionWindow_, messageWindow_, pictures_, screens_,
                    dataSet_, pictureSet_, midiSet_, waveSet_, platform.files, platform.dialogs},
          .net = {reader_, network_},
      }) {
  families_->install(dispatcher_);
  dispatcher_.setMissing(&ScenarioDecoder::notBuilt, this);
  if (auto address = configuration_.readNetworkAddress()) network_.dialog().setJoinAddress(*address);
  selectionWindow_.setAllSlots(kSelectionSlot);
  setInputDialogs(&hostDialogs_);
  saves_.setSaveDirectory(settings_.saveDirectory);
  host_.setScreenshotDirectory(settings_.saveDirectory);
  coverage_.setEnabled(settings.coverage);
  messageWindow_.setAllSlots(kMessageSlot);
  host_.setCdNotificationHandler([this](uint32_t serial) { sound_.cd().onPlayEnded(serial); });
  host_.setFadeEndHandler([this] { sound_.mixer().runPendingStops(); });
  host_.setVolumeWindowHandler([this] { sound_.openVolumeWindow(); });
  host_.setMixerPresent(sound_.mixerDeviceCount() > 0);
  // The mixer opens with the engine.
  sound_.openMixer(configuration_.readMixerRouting());
}

ScenarioDecoder::~ScenarioDecoder() {
  configuration_.writeNetworkAddress(network_.dialog().joinAddress());
  openFiles_.closeAll();
  saves_.closeAll();
  sound_.shutDown();
  configuration_.writeMixerRouting(sound_.routing());
  midiSet_.close();
  waveSet_.close();
  pictureSet_.close();
  dataSet_.close();
  reader_.scenarioSet().close();
}

void ScenarioDecoder::restart(uint32_t randomSeed) {
  openFiles_.closeAll();
  saves_.closeAll();
  sound_.restart();
  network_.reset();
  midiSet_.close();
  waveSet_.close();
  pictureSet_.close();
  dataSet_.close();
  reader_.scenarioSet().close();
  host_.resetGameSwitches();
  host_.setTitle(std::string());
  reader_.reset();
  state_ = StartState::Ok;
  pendingText_.clear();
  pictures_.reset();
  areas_ = {};
  tileMap_.release();
  capture_ = {};
  textFacet_.reset();
  selectionWindow_.resetFields();
  messageWindow_.resetFields();
  selectionWindow_.setAllSlots(kSelectionSlot);
  selectionWindow_.forgetItems();
  messageWindow_.setAllSlots(kMessageSlot);
  messageWindow_.forgetPrinted();
  input_.reset();
  callStack_ = {};
  random_ = RandomGenerator::seeded(randomSeed);
  timers_ = Timers(platform_.clock.ticks());
  waitCancel_ = false;
  floatRegisters_ = {};
  coverage_ = CommandCoverage();
  coverage_.setEnabled(settings_.coverage);
  defining_ = false;
  messageDisplay_ = true;
  pageReturnValue_ = 0;
}

bool ScenarioDecoder::start(void* instance, const archive::VolumeNames& names) {
  instance_ = instance;
  using archive::ResourceKind;
  const auto& scenarioNames = names[static_cast<int>(ResourceKind::Scenario)];
  if (!reader_.scenarioSet().open(scenarioNames, archive::kindInfo(ResourceKind::Scenario).tempFolderName,
                                  archive::kEntryLimit)) {
    state_ = StartState::SetMissing;
    return false;
  }
  if (!reader_.loadPage(1)) {
    state_ = StartState::PageMissing;
    return false;
  }
  openResources(names);
  state_ = StartState::Ok;
  return true;
}

bool ScenarioDecoder::openResources(const archive::VolumeNames& names) {
  using archive::ResourceKind;
  auto table = [&](ResourceKind kind) -> const archive::VolumeNameTable& { return names[static_cast<int>(kind)]; };
  auto folder = [](ResourceKind kind) { return archive::kindInfo(kind).tempFolderName; };
  pictureSet_.open(table(ResourceKind::Picture), folder(ResourceKind::Picture), archive::kEntryLimit);
  sound_.wave().openWave(table(ResourceKind::Wave), archive::kEntryLimit);
  sound_.midi().openMidi(table(ResourceKind::Midi), archive::kEntryLimit);
  dataSet_.open(table(ResourceKind::Data), folder(ResourceKind::Data), archive::kEntryLimit);
  saveNames_ = table(ResourceKind::Save);
  saves_.setSlotNames(saveNames_);
  return true;
}

void ScenarioDecoder::closeTextWindows() {
  selectionWindow_.closeSlot(true);
  messageWindow_.closeSlot(true);
}

bool ScenarioDecoder::setUpScreen(int width, int height, bool fullScreen) {
  if (!screens_.setUpScreen(width, height, fullScreen, true)) return false;
  // The CD opens with the main window; no track files is no disc.
  sound_.cd().openCd();
  if (settings_.volumeWindow) sound_.openVolumeWindow();
  // Without the default face there is no text: start-up stops, saying
  // which package gives it.
  std::string error;
  if (!textFacet_.createFont(text::FontDescription::standard(), error)) {
    platform_.dialogs.messageBox(error, std::string(kProductText), platform::BoxButtons::Ok);
    return false;
  }
  return true;
}

bool ScenarioDecoder::readCommand(uint8_t& command) {
  if (!reader_.atByte()) return false;
  uint8_t b = reader_.peekByte();
  if (b == 0x20 || b >= 0x80) {
    reader_.readTextRun(pendingText_);
    // A run that reaches the page end leaves nothing to read.
    if (!reader_.atByte()) return false;
    b = reader_.peekByte();
  }
  reader_.setPosition(reader_.position() + 1);
  command = b;
  if (pendingText_.empty() || defining_) return true;
  if (b == 'H' || b == 'X') return true;
  if (messageDisplay_) {
    if (messageWindow_.pageIsFull()) {
      size_t at = 0;
      size_t width = 0;
      while (at < pendingText_.size() && isBlankStart(pendingText_, at, width)) at += width;
      if (at < pendingText_.size()) {
        pendingText_.erase(0, at);
        if (!waitKeyWithRepeatGuard()) return false;
        if (!messageWindow_.startNewPage()) return false;
      }
    }
    if (!messageWindow_.printMessage(pendingText_)) return false;
  }
  if (capture_.on) capture_.append(reader_.strings(), pendingText_);
  pendingText_.clear();
  return true;
}

// Counts the step and calls the handler with the command's operands as
// decoded; the reader hands them out until endDecoded().
[[gnu::always_inline]] inline bool ScenarioDecoder::dispatchDecoded(const script::DecodedCommand& decoded) {
  // The handler may decode more of the page, which moves the commands.
  const script::Handler handler = decoded.target.handler;
  void* const context = decoded.target.context;
  reader_.beginDecoded(decoded);
  run_.countStep();
  return handler(context);
}

inline bool ScenarioDecoder::runDecoded(const script::DecodedCommand& decoded) {
  coverage_.record(reader_.currentPage(), reader_.position());
  const bool ok = dispatchDecoded(decoded);
  reader_.endDecoded();
  return ok;
}

// Inlined into both callers: it is the run loop's hot path.
[[gnu::always_inline]] inline bool ScenarioDecoder::runCommand() {
  // A command met before, with no text waiting to be printed, goes
  // straight to its handler with its operands as decoded; anything else
  // takes the byte by byte path.
  if (pendingText_.empty() && !settings_.trace) {
    if (const script::DecodedCommand* decoded = reader_.decodedCommand(dispatcher_)) return runDecoded(*decoded);
  }
  return runBytes();
}

inline bool ScenarioDecoder::runBytes() {
  uint8_t command = 0;
  if (!readCommand(command)) return false;
  run_.countStep();
  coverage_.record(reader_.currentPage(), reader_.position() - 1);
  if (settings_.trace) traceCommand(command);
  return dispatcher_.dispatch(command, reader_);
}

// After a command: 0 when it failed or the run ends here. The limits are
// looked at only when `limitsDue`.
inline uint8_t ScenarioDecoder::finishCommand(bool ok, bool limitsDue) {
  if (reader_.overrun()) ok = false;
  if (!ok) {
    run_.end(host::EndReason::CommandFailed);
    return 0;
  }
  if (stopping()) return 0;
  if (limitsDue && run_.checkLimits(run_.hasTimeLimit() ? platform_.clock.ticks() : 0)) return 0;
  return 1;
}

uint8_t ScenarioDecoder::step() { return finishCommand(runCommand(), true); }

uint8_t ScenarioDecoder::runQuiet(uint32_t most) {
  // The time limit is looked at after every command, a trace prints each
  // one and coverage marks each: those runs take the command by command
  // loop; the others the plain one.
  if (run_.hasTimeLimit() || settings_.trace || coverage_.enabled()) return runQuietChecked(most);
  return runQuietPlain(most);
}

uint8_t ScenarioDecoder::runQuietChecked(uint32_t most) {
  const platform::Attention& attention = platform::attention();
  // Without a time limit only the step count can reach a limit, so the
  // limits are due only once the count reaches the step limit; with one,
  // after every command.
  const uint64_t lastStep = run_.hasTimeLimit() ? 0 : run_.lastStep();
  for (; most != 0; --most) {
    const bool ok = runCommand();
    if (finishCommand(ok, run_.steps() >= lastStep) == 0) return 0;
    if (attention.pending()) break;
  }
  return 1;
}

namespace {

// The last command dispatched, kept by the plain loop in registers and
// handed to the coverage when the loop is left, however it is left.
struct LastCommand {
  CommandCoverage& coverage;
  uint32_t page;
  int32_t at;
  explicit LastCommand(CommandCoverage& kept) : coverage(kept), page(kept.lastPage()), at(kept.lastAt()) {}
  ~LastCommand() {
    if (at >= 0) coverage.record(page, at);
  }
  LastCommand(const LastCommand&) = delete;
  LastCommand& operator=(const LastCommand&) = delete;
};

}  // namespace

// runQuietChecked without a time limit, a trace or coverage: the same
// commands in the same order with the same checks after each, but the
// step limit is reached only by counting, so a batch stops at it and looks
// at the limits then (or when the attention word ends it sooner); the
// reader hands a command's decoded operands out until the next command
// starts rather than clearing them after each.
uint8_t ScenarioDecoder::runQuietPlain(uint32_t most) {
  const platform::Attention& attention = platform::attention();
  host::RunControl& run = run_;
  script::ScenarioReader& reader = reader_;
  const uint64_t lastStep = run.lastStep();
  const uint64_t steps = run.steps();
  // At or past the limit already, one command runs before the check, as
  // in the other loop.
  const uint64_t room = steps < lastStep ? lastStep - steps : 1;
  uint32_t left = room < most ? static_cast<uint32_t>(room) : most;
  LastCommand last(coverage_);
  struct Reset {
    script::ScenarioReader& reader;
    ~Reset() { reader.endDecoded(); }
  } reset{reader};
  for (; left != 0; --left) {
    bool ok;
    const script::DecodedCommand* decoded = pendingText_.empty() ? reader.decodedCommand(dispatcher_) : nullptr;
    if (decoded != nullptr) [[likely]] {
      last.page = reader.currentPage();
      last.at = reader.position();
      ok = dispatchDecoded(*decoded);
    } else {
      reader.endDecoded();
      if (last.at >= 0) coverage_.record(last.page, last.at);
      ok = runBytes();
      last.page = coverage_.lastPage();
      last.at = coverage_.lastAt();
    }
    if (!ok || reader.overrun()) [[unlikely]] {
      run.end(host::EndReason::CommandFailed);
      return 0;
    }
    if (stopping()) return 0;
    if (attention.pending()) [[unlikely]] break;
  }
  if (run.steps() >= lastStep && run.checkLimits(0)) return 0;
  return 1;
}

uint8_t ScenarioDecoder::runTurn() {
  if (!host_.pumpOneMessage()) {
    run_.end(host::EndReason::Quit);
    return 0;
  }
  return runQuiet(kQuietCommands);
}

void ScenarioDecoder::shutDown() {
  // The end of the run as the player saw it, before the text windows close.
  host_.captureLastImage();
  sound_.shutDown();
  closeTextWindows();
  host_.setQuitRequested();
  host_.destroyWindow();
  for (;;) {
    platform::Event event = platform_.events.waitEvent();
    if (event.type == platform::EventType::Quit) break;
  }
}

bool ScenarioDecoder::waitKeyWithRepeatGuard() {
  uint16_t key = 0;
  return input_.waitKey(key, true);
}

void ScenarioDecoder::traceCommand(uint8_t command) const {
  int32_t at = reader_.position() - 1;
  if (command >= 0x21 && command < 0x7F) {
    std::fprintf(stderr, "%u:%d %c\n", reader_.currentPage(), at, command);
  } else {
    std::fprintf(stderr, "%u:%d 0x%02x\n", reader_.currentPage(), at, command);
  }
}

// A command of the language whose family this build does not have ends
// the run, saying so; any other byte is no command and ends it silently.
bool ScenarioDecoder::notBuilt(void* decoder, uint8_t command) {
  if (script::slotForCommandByte(command) < 0) return false;
  const auto& self = *static_cast<const ScenarioDecoder*>(decoder);
  std::fprintf(stderr, "vantor36: command '%c' at page %u is not supported by this build\n", command,
               self.reader_.currentPage());
  return false;
}

}  // namespace vantor::core
