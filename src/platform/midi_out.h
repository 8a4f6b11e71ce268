// MIDI output as the music player needs it: a stream that plays blocks of
// timed stream events on its own clock, and a plain output for one-off
// long (system-exclusive) messages such as the General MIDI reset.
//
// A stream block is a run of events, each three little-endian 32-bit
// words: delta time in ticks, stream identifier (0), event word; a long
// message's bytes follow its event word, padded to a multiple of 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/sync.h"

namespace vantor::platform {

// Event words: the high byte says what the event is.
inline constexpr uint32_t kMidiShortEvent = 0x00u << 24;  // status | data1 << 8 | data2 << 16
inline constexpr uint32_t kMidiTempoEvent = 0x01u << 24;  // | microseconds per quarter note (24 bits)
inline constexpr uint32_t kMidiNopEvent = 0x02u << 24;    // only its delta time counts
inline constexpr uint32_t kMidiLongEvent = 0x80000000u;   // | length in bytes; the bytes follow
inline constexpr uint32_t kMidiDefaultTempo = 500000;     // 120 quarter notes a minute

class MidiStream {
 public:
  // Closes the stream if close() was not called.
  virtual ~MidiStream() = default;
  // Ticks per quarter note, or the SMPTE form (high byte minus the frames
  // per second: -24, -25, -29 for 29.97 or -30; low byte ticks per frame).
  // False for a division that means no time (0, an unknown frame rate).
  virtual bool setTimeDivision(uint16_t division) = 0;
  // Queues one block behind those already queued. The bytes stay the
  // caller's and must stay valid until the block's done notification.
  // False when the block is empty or not a multiple of 4 bytes long.
  virtual bool queue(const uint8_t* data, size_t size) = 0;
  // Starts playing, or goes on after pause(). A new stream is paused.
  virtual bool restart() = 0;
  // Holds the position and silences the sounding notes.
  virtual bool pause() = 0;
  // Silences everything, hands every queued block back (each with its done
  // notification), and sets the position to 0; the stream is then paused.
  virtual bool stop() = 0;
  // Milliseconds played since the stream opened or was last stopped.
  virtual bool positionMs(uint32_t& ms) = 0;
  // Hands back what is still queued and closes; notifies once more.
  virtual void close() = 0;
};

class MidiLongOutput {
 public:
  virtual ~MidiLongOutput() = default;
  // Sends a complete system-exclusive message (F0 … F7); notifies when
  // the synthesizer has taken it. The bytes must stay valid until then.
  virtual bool sendLong(const uint8_t* data, size_t size) = 0;
  // Closes; notifies once more.
  virtual void close() = 0;
};

// The MIDI mapper: one stream and one plain output at a time. The
// notification event of each is set when it opens, when a block or long
// message is done, and when it closes; it must outlive the object. All of
// these may be called from any one thread at a time (the music worker).
class MidiOut {
 public:
  virtual ~MidiOut() = default;
  // Null when there is no synthesizer (no SoundFont) or a stream is open.
  virtual std::unique_ptr<MidiStream> openStream(WaitableEvent& notify) = 0;
  // Null when there is no synthesizer or an output is open.
  virtual std::unique_ptr<MidiLongOutput> openOutput(WaitableEvent& notify) = 0;
};

}  // namespace vantor::platform
