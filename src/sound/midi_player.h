// Background music: one Standard MIDI File from the MIDI archive set at a
// time, converted once into stream blocks and played by a worker thread
// on the platform's MIDI stream, one block in flight, looped a given
// number of times or forever. Before every song the worker sends the
// General MIDI System On message, so each song starts from a known state.
//
// Threads: the engine's thread makes the requests; the worker owns the
// stream and the converted song. Requests go to the worker through its
// events ("Van36_MIDIStopEvent", …) and each, but stop, is answered through
// an acknowledgement of its own; the requester waits for that or for the
// worker's end, so a worker that has ended never leaves it waiting. Stop
// is answered by the end of the worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "archive/archive_set.h"
#include "archive/resource_kind.h"
#include "platform/event_group.h"
#include "platform/platform.h"

namespace vantor::sound {

class MidiPlayer {
 public:
  // `set` is the MIDI archive set (opened by openMidi); the music plays on
  // the platform's MIDI mapper.
  MidiPlayer(platform::Platform& platform, archive::ArchiveSet& set);
  ~MidiPlayer();  // stops the music
  MidiPlayer(const MidiPlayer&) = delete;
  MidiPlayer& operator=(const MidiPlayer&) = delete;

  // Opens the MIDI set (temporary folder "MIDIStream") and, when the system
  // has MIDI streams, probes the device by opening and closing a stream.
  // True when the set opened.
  bool openMidi(const archive::VolumeNameTable& names, int32_t limit);

  // Entry e (≥ 1), loops −1 (forever) or ≥ 1. True when the song started or
  // already plays; true without effect when the system has no MIDI streams.
  bool playMidi(int32_t entry, int32_t loops);
  // Stops the song and waits for the worker to end.
  void stopMidi();
  // True when paused (also when already); false with no worker or an ended one.
  bool pauseMidi();
  // True when playing again (also when not paused); false as pauseMidi.
  bool resumeMidi();
  // Milliseconds since the current loop began; −1 when no worker answers.
  int32_t midiPosition();
  bool isMidiPlaying() const;
  bool isMidiPaused() const { return paused_.load(std::memory_order_acquire); }
  int32_t currentMidiEntry() const { return currentEntry_; }
  // The system has MIDI streams and the stream device opened at the probe.
  bool midiAvailable() const { return hasStreams_ && deviceOpens_; }

  // Starts the worker on a song's bytes (what playMidi does after reading
  // the entry). False for empty data or events that cannot be had.
  bool startWorker(std::vector<uint8_t> data, int32_t loops);
  // The worker's exit code once it has ended: 0 normal, −1 failure.
  int workerExitCode() const { return exitCode_.load(std::memory_order_acquire); }

 private:
  struct Worker;
  int runWorker(Worker& worker);
  bool sendGmReset();
  // Waits for `ack` or the worker's end; true for the acknowledgement.
  bool awaitAnswer(int ack);

  platform::Platform& platform_;
  platform::MidiOut& midi_;
  archive::ArchiveSet& set_;
  const bool hasStreams_;
  bool deviceOpens_ = false;

  std::vector<uint8_t> songData_;
  int32_t currentEntry_ = -1;
  int32_t loopCount_ = -1;

  // Written by the worker, read after its acknowledgement or its end.
  std::atomic<bool> paused_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<int32_t> positionAnswer_{-1};
  std::atomic<int> exitCode_{0};

  std::unique_ptr<Worker> worker_;
};

}  // namespace vantor::sound
