/*
 * Plays queued blocks of timed events into a synthesizer, splitting each audio buffer at the
 * frames where events fall due. Control calls arrive through the two handle classes and only
 * change state under mutex_; render, on the audio thread, takes the same mutex and makes the
 * synthesizer calls. Silencing and long messages are therefore left as requests (silence_,
 * longData_) for the next render to carry out. Within render, loadEvent works out when the next
 * event is due and dispatchEvent plays it, until the buffer is full or the blocks run out.
 */
#include "platform/midi_sequencer.h"

#include <algorithm>
#include <cstring>

namespace vantor::platform {
namespace {

uint32_t readWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

size_t padded(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Frames per tick as a fraction: a delta of d ticks lasts
// d * numerator * rate / denominator frames. Zero for a division that
// gives no time.
struct TickRate {
  uint64_t numerator = 0;
  uint64_t denominator = 0;
};

// With division 96 and tempo 500000, 96 ticks at 44100 Hz come to 96 * 500000 * 44100 / 96000000 =
// 22050 frames, half a second. The tempo enters only the numerator, so a remainder counted in
// units of the denominator stays valid across tempo changes.
TickRate tickRate(uint16_t division, uint32_t tempo) {
  if ((division & 0x8000) == 0) {
    if (division == 0) return {};
    return {tempo, static_cast<uint64_t>(division) * 1000000u};
  }
  // The high byte is a negative frame rate: 0xE728 means 25 frames of 40 ticks and returns {100,
  // 100000}, or 44.1 audio frames a tick at 44100 Hz. Rates are held times 100 so that 29.97 stays
  // a whole number.
  const int fps = -static_cast<int>(static_cast<int8_t>(division >> 8));
  const uint64_t ticksPerFrame = division & 0xFF;
  uint64_t fps100 = 0;
  switch (fps) {
    case 24: case 25: case 30: fps100 = static_cast<uint64_t>(fps) * 100; break;
    case 29: fps100 = 2997; break;
    default: return {};
  }
  if (ticksPerFrame == 0) return {};
  return {100, fps100 * ticksPerFrame};
}

// A handle that must not outlive the sequencer, since its destructor calls into it. open_ lets
// close() act once: a second closeStream would find streamNotify_ null and dereference it.
class SequencerStream final : public MidiStream {
 public:
  explicit SequencerStream(MidiSequencer& sequencer) : sequencer_(sequencer) {}
  ~SequencerStream() override { close(); }
  bool setTimeDivision(uint16_t division) override { return open_ && sequencer_.setTimeDivision(division); }
  bool queue(const uint8_t* data, size_t size) override { return open_ && sequencer_.queue(data, size); }
  bool restart() override { return open_ && sequencer_.restart(); }
  bool pause() override { return open_ && sequencer_.pause(); }
  bool stop() override { return open_ && sequencer_.stop(); }
  bool positionMs(uint32_t& ms) override { return open_ && sequencer_.positionMs(ms); }
  void close() override {
    if (!open_) return;
    open_ = false;
    sequencer_.closeStream();
  }

 private:
  MidiSequencer& sequencer_;
  bool open_ = true;
};

class SequencerOutput final : public MidiLongOutput {
 public:
  explicit SequencerOutput(MidiSequencer& sequencer) : sequencer_(sequencer) {}
  ~SequencerOutput() override { close(); }
  bool sendLong(const uint8_t* data, size_t size) override { return open_ && sequencer_.sendLong(data, size); }
  void close() override {
    if (!open_) return;
    open_ = false;
    sequencer_.closeOutput();
  }

 private:
  MidiSequencer& sequencer_;
  bool open_ = true;
};

}  // namespace

MidiSequencer::MidiSequencer(AudioOutput* output, std::unique_ptr<MidiSynth> synth)
    : output_(output), synth_(std::move(synth)) {}

MidiSequencer::~MidiSequencer() {
  if (output_ != nullptr) output_->attach(AudioLine::Midi, nullptr);
}

// Attaches or detaches only when the open state flips, so closing the stream while the plain
// output is open keeps the line attached. The lock is dropped first because render takes it on the
// audio thread; an attach that waited for a running render would deadlock.
void MidiSequencer::updateAttachment(bool wasOpen) {
  bool isOpen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    isOpen = openLocked();
  }
  if (output_ != nullptr && isOpen != wasOpen) output_->attach(AudioLine::Midi, isOpen ? this : nullptr);
}

std::unique_ptr<MidiStream> MidiSequencer::openStream(WaitableEvent& notify) {
  if (!synth_) return nullptr;
  bool wasOpen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (streamNotify_ != nullptr) return nullptr;
    wasOpen = openLocked();
    streamNotify_ = &notify;
    playing_ = false;
    tempo_ = kMidiDefaultTempo;
    division_ = 96;
    clockFrames_ = 0;
    eventFrame_ = 0;
    eventRemainder_ = 0;
    haveEvent_ = false;
    offset_ = 0;
  }
  updateAttachment(wasOpen);
  notify.set();  // opened
  return std::make_unique<SequencerStream>(*this);
}

std::unique_ptr<MidiLongOutput> MidiSequencer::openOutput(WaitableEvent& notify) {
  if (!synth_) return nullptr;
  bool wasOpen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (outputNotify_ != nullptr) return nullptr;
    wasOpen = openLocked();
    outputNotify_ = &notify;
    longData_ = nullptr;
  }
  updateAttachment(wasOpen);
  notify.set();
  return std::make_unique<SequencerOutput>(*this);
}

bool MidiSequencer::setTimeDivision(uint16_t division) {
  // Keeps loadEvent from dividing by zero. Any tempo would do here, as the denominator doesn't
  // depend on it.
  if (tickRate(division, kMidiDefaultTempo).denominator == 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  division_ = division;
  // The remainder is in units of the old division's denominator and means nothing under the new
  // one.
  eventRemainder_ = 0;
  return true;
}

bool MidiSequencer::queue(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0 || size % 4 != 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (blockCount_ == kMaxBlocks) return false;
  blocks_[(firstBlock_ + blockCount_) % kMaxBlocks] = Block{data, size};
  ++blockCount_;
  return true;
}

bool MidiSequencer::restart() {
  std::lock_guard<std::mutex> lock(mutex_);
  playing_ = true;
  return true;
}

bool MidiSequencer::pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (playing_) silence_ = true;
  playing_ = false;
  return true;
}

void MidiSequencer::returnBlocks() {
  while (blockCount_ > 0) finishFrontBlock();
}

bool MidiSequencer::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  returnBlocks();
  playing_ = false;
  silence_ = true;
  clockFrames_ = 0;
  eventFrame_ = 0;
  eventRemainder_ = 0;
  return true;
}

bool MidiSequencer::positionMs(uint32_t& ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  ms = static_cast<uint32_t>(clockFrames_ * 1000 / rate_);
  return true;
}

void MidiSequencer::closeStream() {
  WaitableEvent* notify;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    returnBlocks();
    playing_ = false;
    silence_ = true;
    notify = streamNotify_;
    streamNotify_ = nullptr;
  }
  updateAttachment(true);
  notify->set();  // closed
}

bool MidiSequencer::sendLong(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 2 || data[0] != 0xF0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (longData_ != nullptr) return false;  // one at a time
  longData_ = data;
  longSize_ = size;
  return true;
}

void MidiSequencer::closeOutput() {
  WaitableEvent* notify;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (longData_ != nullptr) outputNotify_->set();  // handed back unsent
    longData_ = nullptr;
    notify = outputNotify_;
    outputNotify_ = nullptr;
  }
  updateAttachment(true);
  notify->set();
}

// eventFrame_ and eventRemainder_ are left alone, so the next block's first delta counts from the
// last event of this one.
void MidiSequencer::finishFrontBlock() {
  blocks_[firstBlock_] = Block{};
  firstBlock_ = (firstBlock_ + 1) % kMaxBlocks;
  --blockCount_;
  offset_ = 0;
  haveEvent_ = false;
  if (streamNotify_ != nullptr) streamNotify_->set();
}

bool MidiSequencer::loadEvent() {
  while (blockCount_ > 0) {
    const Block& block = blocks_[firstBlock_];
    if (block.size - offset_ < kEventBytes) {
      finishFrontBlock();  // a cut event at the end counts as the end
      continue;
    }
    const uint8_t* p = block.data + offset_;
    const uint32_t delta = readWord(p);
    eventWord_ = readWord(p + 8);
    const TickRate r = tickRate(division_, tempo_);
    // Delta (32 bits) times tempo (24 bits) times rate can overflow 64 bits, hence the 128-bit
    // product. The remainder is carried into the next event, so rounding errors don't add up over
    // a long piece.
    const unsigned __int128 step = static_cast<unsigned __int128>(delta) * r.numerator * static_cast<uint64_t>(rate_) +
                                   eventRemainder_;
    eventFrame_ += static_cast<int64_t>(step / r.denominator);
    eventRemainder_ = static_cast<uint64_t>(step % r.denominator);
    haveEvent_ = true;
    return true;
  }
  return false;
}

void MidiSequencer::dispatchEvent() {
  const Block& block = blocks_[firstBlock_];
  size_t next = offset_ + kEventBytes;
  const uint32_t word = eventWord_;
  if ((word & kMidiLongEvent) != 0) {
    const size_t length = word & 0xFFFFFF;
    const size_t room = block.size - next;
    if (length <= room && (word >> 24) == (kMidiLongEvent >> 24)) synth_->longMessage(block.data + next, length);
    // A long message that doesn't fit or is of another kind isn't played, but its bytes are still
    // skipped: length 5 moves 8 bytes on. Limiting the step to room keeps offset_ within the
    // block, which the subtraction in loadEvent relies on.
    next += std::min(padded(length), room);
  } else {
    switch (word >> 24) {
      case kMidiShortEvent >> 24: synth_->shortMessage(word & 0xFFFFFF); break;
      case kMidiTempoEvent >> 24:
        // Counts from the next event's delta, which is loaded only after this call. Zero is
        // ignored, since later deltas would then last no time.
        if ((word & 0xFFFFFF) != 0) tempo_ = word & 0xFFFFFF;
        break;
      default: break;  // a no-op, or an event this mapper does not know
    }
  }
  offset_ = next;
  haveEvent_ = false;
  if (offset_ >= block.size) finishFrontBlock();
}

void MidiSequencer::renderSynth(float* out, int from, int to, int rate) {
  if (to > from) synth_->render(out + static_cast<size_t>(from) * 2, to - from, rate);
}

void MidiSequencer::render(float* out, int frames, int rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!synth_ || frames <= 0) return;
  if (rate > 0 && rate != rate_) {
    rate_ = rate;
    eventRemainder_ = 0;
  }
  if (silence_) {
    synth_->allNotesOff();
    silence_ = false;
  }
  if (longData_ != nullptr) {
    synth_->longMessage(longData_, longSize_);
    longData_ = nullptr;
    outputNotify_->set();  // done
  }
  int done = 0;
  if (playing_) {
    // haveEvent_ survives from one render to the next, so an event due beyond this buffer isn't
    // loaded again and its delta isn't added twice.
    while (haveEvent_ || loadEvent()) {
      // The due frame within this buffer, but not before what is already rendered: an event 100
      // frames late plays at done.
      const int64_t at = std::max<int64_t>(eventFrame_ - clockFrames_, done);
      if (at >= frames) break;
      renderSynth(out, done, static_cast<int>(at), rate);
      done = static_cast<int>(at);
      dispatchEvent();
    }
    clockFrames_ += frames;
  }
  renderSynth(out, done, frames, rate);
}

}  // namespace vantor::platform
