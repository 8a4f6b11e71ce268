// The MIDI mapper of both backends: a sequencer that the audio output
// pulls as the MIDI line's source. It walks the queued stream blocks in
// the audio thread and hands each event to the synthesizer at its exact
// frame, tempo events honoured; positions are counted in frames.
//
// The sequencer is attached to the output's MIDI line while a stream or a
// plain output is open, and detached when both are closed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/audio_output.h"
#include "platform/midi_out.h"
#include "platform/midi_synth.h"

namespace vantor::platform {

class MidiSequencer final : public MidiOut, public AudioSource {
 public:
  // `synth` null: no synthesizer, nothing opens. `output` may be null
  // (tests and benchmarks call render themselves).
  MidiSequencer(AudioOutput* output, std::unique_ptr<MidiSynth> synth);
  ~MidiSequencer() override;
  MidiSequencer(const MidiSequencer&) = delete;
  MidiSequencer& operator=(const MidiSequencer&) = delete;

  std::unique_ptr<MidiStream> openStream(WaitableEvent& notify) override;
  std::unique_ptr<MidiLongOutput> openOutput(WaitableEvent& notify) override;

  // AudioSource: the audio thread.
  void render(float* out, int frames, int rate) override;

  // The stream and output handles call these.
  bool setTimeDivision(uint16_t division);
  bool queue(const uint8_t* data, size_t size);
  bool restart();
  bool pause();
  bool stop();
  bool positionMs(uint32_t& ms);
  void closeStream();
  bool sendLong(const uint8_t* data, size_t size);
  void closeOutput();

 private:
  struct Block {
    const uint8_t* data = nullptr;
    size_t size = 0;
  };
  static constexpr size_t kMaxBlocks = 8;
  static constexpr size_t kEventBytes = 12;

  bool loadEvent();            // the next event of the front block, its due frame
  void dispatchEvent();        // plays it and moves past it
  void finishFrontBlock();
  void returnBlocks();
  void renderSynth(float* out, int from, int to, int rate);
  void updateAttachment(bool wasOpen);
  bool openLocked() const { return streamNotify_ != nullptr || outputNotify_ != nullptr; }

  AudioOutput* output_;
  std::unique_ptr<MidiSynth> synth_;
  std::mutex mutex_;        // everything below; never held while calling the output

  WaitableEvent* streamNotify_ = nullptr;
  WaitableEvent* outputNotify_ = nullptr;

  // Stream.
  std::array<Block, kMaxBlocks> blocks_{};
  size_t firstBlock_ = 0;
  size_t blockCount_ = 0;
  size_t offset_ = 0;  // in the front block
  bool playing_ = false;
  bool silence_ = false;  // notes off at the next render
  uint16_t division_ = 96;
  uint32_t tempo_ = kMidiDefaultTempo;
  int rate_ = 44100;
  int64_t clockFrames_ = 0;  // frames played since open or stop
  // Time of the last event loaded: whole frames plus a remainder in
  // units of 1 / timeDenominator() frame.
  int64_t eventFrame_ = 0;
  uint64_t eventRemainder_ = 0;
  bool haveEvent_ = false;  // the front block's next event is loaded, due at eventFrame_
  uint32_t eventWord_ = 0;

  // Plain output: one long message at a time.
  const uint8_t* longData_ = nullptr;
  size_t longSize_ = 0;
};

}  // namespace vantor::platform
