#include "core/scenario_decoder.h"

#include <cstdio>

#include "core/command_table.h"
#include "core/messages.h"

namespace vantor::core {
namespace {

constexpr int32_t kPictureBudget = 4194304;
constexpr int32_t kWaveBudget = 1048576;

using Operation = bool (DecoderBase::*)();

// The command operations by slot; slots 0 to 3 are not commands.
constexpr Operation kOperations[DecoderBase::kSlotCount] = {
    nullptr, nullptr, nullptr, nullptr,
    &DecoderBase::commandAssign, &DecoderBase::commandIf, &DecoderBase::commandJump,
    &DecoderBase::commandSubroutine, &DecoderBase::commandMenu, &DecoderBase::commandLoop,
    &DecoderBase::commandLoopEnd, &DecoderBase::commandPageCall, &DecoderBase::commandPageCallShort,
    &DecoderBase::commandDataPointer, &DecoderBase::commandMenuItem, &DecoderBase::commandPageJump,
    &DecoderBase::commandA, &DecoderBase::commandB, &DecoderBase::commandC, &DecoderBase::commandD,
    &DecoderBase::commandE, &DecoderBase::commandF, &DecoderBase::commandG, &DecoderBase::commandH,
    &DecoderBase::commandI, &DecoderBase::commandJ, &DecoderBase::commandK, &DecoderBase::commandL,
    &DecoderBase::commandM, &DecoderBase::commandN, &DecoderBase::commandO, &DecoderBase::commandP,
    &DecoderBase::commandQ, &DecoderBase::commandR, &DecoderBase::commandS, &DecoderBase::commandT,
    &DecoderBase::commandU, &DecoderBase::commandV, &DecoderBase::commandW, &DecoderBase::commandX,
    &DecoderBase::commandY, &DecoderBase::commandZ,
};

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
      startTick_(platform.clock.ticks()),
      reader_(platform),
      dataSet_(platform),
      pictureSet_(platform, kPictureBudget),
      waveSet_(platform, kWaveBudget),
      midiSet_(platform),
      messages_(std::make_unique<RecordingMessageSink>()) {
  if (auto address = configuration_.readNetworkAddress()) networkAddress_ = *address;
}

ScenarioDecoder::~ScenarioDecoder() {
  configuration_.writeNetworkAddress(networkAddress_);
  midiSet_.close();
  waveSet_.close();
  pictureSet_.close();
  dataSet_.close();
  reader_.scenarioSet().close();
}

bool ScenarioDecoder::start(void* instance, const archive::VolumeNames& names) {
  attachInstance(instance);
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
  waveSet_.open(table(ResourceKind::Wave), folder(ResourceKind::Wave), archive::kEntryLimit);
  midiSet_.open(table(ResourceKind::Midi), folder(ResourceKind::Midi), archive::kEntryLimit);
  dataSet_.open(table(ResourceKind::Data), folder(ResourceKind::Data), archive::kEntryLimit);
  saveNames_ = table(ResourceKind::Save);
  return true;
}

bool ScenarioDecoder::attachInstance(void* instance) {
  instance_ = instance;
  return true;
}

void ScenarioDecoder::closeTextWindows() {}

bool ScenarioDecoder::setUpScreen(int width, int height, bool fullScreen) {
  if (!host_.create(width, height, fullScreen ? 1 : 0)) return false;
  return host_.resizeClient(width, height);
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
    if (messages_->pageFull()) {
      size_t at = 0;
      size_t width = 0;
      while (at < pendingText_.size() && isBlankStart(pendingText_, at, width)) at += width;
      if (at < pendingText_.size()) {
        pendingText_.erase(0, at);
        if (!waitKeyWithRepeatGuard()) return false;
        messages_->startNewPage();
      }
    }
    messages_->printText(pendingText_);
  }
  auto& strings = reader_.strings();
  if (captureOn_ && captureIndex_ < strings.size()) strings[captureIndex_] += pendingText_;
  pendingText_.clear();
  return true;
}

uint8_t ScenarioDecoder::step() {
  uint8_t command = 0;
  if (!readCommand(command)) {
    run_.end(host::EndReason::CommandFailed);
    return 0;
  }
  run_.countStep();
  if (settings_.trace) traceCommand(command);
  int slot = slotForCommandByte(command);
  bool ok = slot >= 4 && (this->*kOperations[slot])();
  if (reader_.overrun()) ok = false;
  if (!ok) {
    run_.end(host::EndReason::CommandFailed);
    return 0;
  }
  if (stopping() || run_.checkLimits(platform_.clock.ticks())) return 0;
  return 1;
}

void ScenarioDecoder::shutDown() {
  closeTextWindows();
  host_.setQuitRequested();
  host_.destroyWindow();
  for (;;) {
    platform::Event event = platform_.events.waitEvent();
    if (event.type == platform::EventType::Quit) break;
  }
}

bool ScenarioDecoder::waitKeyWithRepeatGuard() {
  // The key waits of the input subsystem take this over; until then the
  // page-full wait passes as soon as the run is not ending.
  return !stopping();
}

void ScenarioDecoder::traceCommand(uint8_t command) const {
  int32_t at = reader_.position() - 1;
  if (command >= 0x21 && command < 0x7F) {
    std::fprintf(stderr, "%u:%d %c\n", reader_.currentPage(), at, command);
  } else {
    std::fprintf(stderr, "%u:%d 0x%02x\n", reader_.currentPage(), at, command);
  }
}

bool ScenarioDecoder::notBuilt(char letter) {
  std::fprintf(stderr, "vantor36: command '%c' at page %u is not supported by this build\n", letter,
               reader_.currentPage());
  return false;
}

}  // namespace vantor::core
