/*
 * Plays a song on a worker thread that sleeps until an event wakes it. playMidi fetches the
 * entry's bytes and startWorker hands them to runWorker, which converts them, sends the reset,
 * opens the stream and then serves one request per turn of its loop. Results travel back through
 * atomics stored before the answering event is set, so a requester that wakes reads the fresh
 * value. worker_ outlives the song: stopMidi joins the thread before the Worker is destroyed.
 */
#include "sound/midi_player.h"

#include <array>

#include "platform/midi_out.h"
#include "sound/midi_song.h"

namespace vantor::sound {
namespace {

// The worker's events, in the order it serves them when several are set.
enum Request { kStreamEvent = 0, kStopRequest, kPositionRequest, kPauseRequest, kRestartRequest, kRequestCount };
// What the engine's thread waits for: an acknowledgement, or the worker's end.
enum Answer { kPositionAnswer = 0, kPauseAnswer, kRestartAnswer, kEnded, kAnswerCount };

constexpr uint32_t kResetSettleMs = 50;

}  // namespace

// waitAny's result is compared with the enum values, so the events have to be added in the order
// of Request and Answer; one inserted in a single list would shift the meaning of those after it.
struct MidiPlayer::Worker {
  explicit Worker(platform::Sync& sync) : requestGroup(sync), answerGroup(sync) {
    requests = {&requestGroup.add("Van36_MIDIEvent"), &requestGroup.add("Van36_MIDIStopEvent"),
                &requestGroup.add("Van36_MIDIPosEvent"), &requestGroup.add("Van36_MIDIPauseEvent"),
                &requestGroup.add("Van36_MIDIRestartEvent")};
    answers = {&answerGroup.add("Van36_MIDIPosEvent2"), &answerGroup.add("Van36_MIDIPauseEvent2"),
               &answerGroup.add("Van36_MIDIRestartAckEvent"), &answerGroup.add("worker ended", false)};
  }

  platform::EventGroup requestGroup;
  platform::EventGroup answerGroup;
  std::array<platform::WaitableEvent*, kRequestCount> requests{};
  std::array<platform::WaitableEvent*, kAnswerCount> answers{};
  std::unique_ptr<platform::Thread> thread;
};

MidiPlayer::MidiPlayer(platform::Platform& platform, archive::ArchiveSet& set)
    : platform_(platform), midi_(platform.midi), set_(set), hasStreams_((platform.systemVersion & 0xFF) > 3) {}

MidiPlayer::~MidiPlayer() { stopMidi(); }

bool MidiPlayer::openMidi(const archive::VolumeNameTable& names, int32_t limit) {
  const bool opened = set_.open(names, archive::kindInfo(archive::ResourceKind::Midi).tempFolderName, limit);
  if (hasStreams_) {
    auto notify = platform_.sync.createEvent(true, false);
    std::unique_ptr<platform::MidiStream> probe = midi_.openStream(*notify);
    deviceOpens_ = probe != nullptr;
    if (probe) probe->close();
  }
  return opened;
}

bool MidiPlayer::playMidi(int32_t entry, int32_t loops) {
  if (!hasStreams_) return true;
  if (entry <= 0 || loops < -1 || loops == 0) return false;
  // The pause has to be tested first: a paused worker has not finished, so isMidiPlaying is true
  // for it as well, and the same entry would return below with the song still silent.
  if (isMidiPaused()) {
    stopMidi();  // even when it is this entry: a paused song starts again
  } else if (isMidiPlaying()) {
    if (entry == currentEntry_) return true;
    stopMidi();
  }
  // No worker is running by now, so the old bytes can go before the new ones are allocated. If the
  // size is 0 or the read fails, the old song is not brought back.
  songData_.clear();
  songData_.shrink_to_fit();
  const uint32_t size = set_.entrySize(entry);
  if (size == 0) return false;
  std::vector<uint8_t> data(size);
  if (!set_.readEntry(entry, data.data(), size)) return false;
  if (!startWorker(std::move(data), loops)) return false;
  currentEntry_ = entry;
  return true;
}

bool MidiPlayer::startWorker(std::vector<uint8_t> data, int32_t loops) {
  if (data.empty()) return false;
  // Also clears away a worker whose song ended by itself; its thread is joined before songData_,
  // which the worker reads, is replaced.
  stopMidi();
  songData_ = std::move(data);
  loopCount_ = loops;
  worker_ = std::make_unique<Worker>(platform_.sync);
  exitCode_.store(0, std::memory_order_release);
  Worker* worker = worker_.get();
  worker->thread = platform_.sync.startThread([this, worker] {
    const int code = runWorker(*worker);
    exitCode_.store(code, std::memory_order_release);
    worker->answers[kEnded]->set();
  });
  if (!worker->thread) {
    worker_.reset();
    return false;
  }
  return true;
}

void MidiPlayer::stopMidi() {
  if (!worker_) {
    paused_.store(false, std::memory_order_release);
    return;
  }
  worker_->requests[kStopRequest]->set();
  worker_->thread->join();
  worker_.reset();
  paused_.store(false, std::memory_order_release);
  stopRequested_.store(false, std::memory_order_release);
}

// An answer other than the awaited one is consumed and the wait goes on; a negative result counts
// like the worker's end.
bool MidiPlayer::awaitAnswer(int ack) {
  for (;;) {
    const int answer = worker_->answerGroup.waitAny(platform::kWaitForever);
    if (answer == ack) return true;
    if (answer == kEnded || answer < 0) return false;
  }
}

bool MidiPlayer::pauseMidi() {
  if (!worker_) return false;
  if (isMidiPaused()) return true;
  worker_->requests[kPauseRequest]->set();
  return awaitAnswer(kPauseAnswer);
}

bool MidiPlayer::resumeMidi() {
  if (!worker_) return false;
  if (!isMidiPaused()) return true;
  worker_->requests[kRestartRequest]->set();
  return awaitAnswer(kRestartAnswer);
}

int32_t MidiPlayer::midiPosition() {
  if (!worker_) return -1;
  worker_->requests[kPositionRequest]->set();
  if (!awaitAnswer(kPositionAnswer)) return -1;
  return positionAnswer_.load(std::memory_order_acquire);
}

bool MidiPlayer::isMidiPlaying() const { return worker_ && !worker_->thread->finished(); }

// The General MIDI reset on the plain output, each step waiting for its
// notification.
bool MidiPlayer::sendGmReset() {
  std::unique_ptr<platform::WaitableEvent> notify = platform_.sync.createEvent(true, false);  // "Van36_GMReset"
  std::unique_ptr<platform::MidiLongOutput> out = midi_.openOutput(*notify);
  if (!out) return false;
  notify->wait(platform::kWaitForever);  // opened
  const bool sent = out->sendLong(kGmSystemOn, sizeof kGmSystemOn);
  if (sent) notify->wait(platform::kWaitForever);  // done
  out->close();
  notify->wait(platform::kWaitForever);  // closed
  if (!sent) return false;
  platform_.clock.sleep(kResetSettleMs);
  return true;
}

// Conversion and reset happen on this thread, so playMidi can return true for a file that cannot
// be converted; that failure shows as exit code −1.
int MidiPlayer::runWorker(Worker& worker) {
  std::optional<MidiSong> song = convertMidiSong(songData_);
  if (!song) return -1;
  if (!sendGmReset()) return -1;

  size_t block = 0;
  int32_t loopsDone = 0;
  int64_t loopStart = 0;
  platform::WaitableEvent& streamEvent = *worker.requests[kStreamEvent];
  std::unique_ptr<platform::MidiStream> stream = midi_.openStream(streamEvent);
  if (!stream) return -1;
  // Takes the open notification out of the shared event; left there, the loop would count it as a
  // finished block and move on.
  streamEvent.wait(platform::kWaitForever);  // opened
  auto closeStream = [&] {
    stream->close();
    streamEvent.wait(platform::kWaitForever);  // closed
  };
  auto queueBlock = [&](size_t index) {
    const MidiBlock& b = song->blocks[index];
    return stream->queue(song->events.data() + b.offset, b.size);
  };
  if (!stream->setTimeDivision(song->division) || !stream->restart() || !queueBlock(0)) {
    closeStream();
    return -1;
  }
  for (;;) {
    const int request = worker.requestGroup.waitAny(platform::kWaitForever);
    if (request < 0) {
      closeStream();
      return -1;
    }
    if (request == kStreamEvent) {
      if (stopRequested_.load(std::memory_order_acquire)) break;
      // With 3 blocks, block runs 1, 2, then reaches 3 and wraps to 0. For loopCount_ 2 the first
      // wrap makes loopsDone 1 and the song is queued again; the second ends the worker. At −1
      // nothing is counted.
      if (++block == song->blocks.size()) {
        block = 0;
        uint32_t ms = 0;
        loopStart = stream->positionMs(ms) ? static_cast<int64_t>(ms) : -1;
        if (loopCount_ != -1 && ++loopsDone == loopCount_) {
          closeStream();
          paused_.store(false, std::memory_order_release);
          return 0;
        }
      }
      if (!queueBlock(block)) {
        closeStream();
        return -1;
      }
    } else if (request == kStopRequest) {
      // A stop takes two turns of the loop: the flag is raised here, and the stream event that
      // follows finds it and leaves instead of queueing another block.
      stopRequested_.store(true, std::memory_order_release);
      stream->stop();  // hands the queued block back: a stream event follows
    } else if (request == kPositionRequest) {
      uint32_t ms = 0;
      const int64_t now = stream->positionMs(ms) ? static_cast<int64_t>(ms) : -1;
      // Stream time runs on across loops: if the loop began at 60000 ms and the stream stands at
      // 61500, the answer is 1500.
      positionAnswer_.store(static_cast<int32_t>(now - loopStart), std::memory_order_release);
      worker.answers[kPositionAnswer]->set();
    } else if (request == kPauseRequest) {
      // paused_ changes only when the stream call succeeds; the acknowledgement is set either way,
      // because the requester waits for it.
      if (!paused_.load(std::memory_order_acquire) && stream->pause()) paused_.store(true, std::memory_order_release);
      worker.answers[kPauseAnswer]->set();
    } else if (request == kRestartRequest) {
      if (paused_.load(std::memory_order_acquire) && stream->restart()) {
        paused_.store(false, std::memory_order_release);
      }
      worker.answers[kRestartAnswer]->set();
    }
  }
  stopRequested_.store(false, std::memory_order_release);
  closeStream();
  paused_.store(false, std::memory_order_release);
  return 0;
}

}  // namespace vantor::sound
