#include "platform/clocked_audio_output.h"

#include <algorithm>

namespace vantor::platform {

ClockedAudioOutput::ClockedAudioOutput(Clock& clock, Sync& sync, int rate)
    : clock_(clock),
      rate_(rate),
      lock_(sync.createLock()),
      wake_(sync.createEvent(true, false)),
      buffer_(static_cast<size_t>(LineMix::kChunkFrames) * 2) {
  thread_ = sync.startThread([this] { run(); });
}

ClockedAudioOutput::~ClockedAudioOutput() {
  {
    LockGuard guard(*lock_);
    stop_ = true;
  }
  wake_->set();
  if (thread_) thread_->join();  // null when the system could not start it: nothing was mixed
}

void ClockedAudioOutput::attach(AudioLine line, AudioSource* source) {
  {
    LockGuard guard(*lock_);
    mix_.setSource(line, source);
  }
  if (source != nullptr) wake_->set();
}

void ClockedAudioOutput::setLineGain(AudioLine line, float gain, bool muted) { mix_.setLineGain(line, gain, muted); }

void ClockedAudioOutput::setMainGain(float gain, bool muted) { mix_.setMainGain(gain, muted); }

uint64_t ClockedAudioOutput::framesMixed() {
  LockGuard guard(*lock_);
  return framesMixed_;
}

void ClockedAudioOutput::run() {
  lock_->lock();
  while (!stop_) {
    if (!mix_.anySource()) {
      lock_->unlock();
      wake_->wait(kWaitForever);
      lock_->lock();
      continue;
    }
    // Time is counted from the first pull of a stretch with sources, so a
    // stretch starts with a full pull whatever the clock read before.
    const uint32_t start = clock_.ticks();
    uint64_t done = 0;
    while (!stop_ && mix_.anySource()) {
      lock_->unlock();
      clock_.sleep(kPullMs);
      lock_->lock();
      const uint64_t elapsedMs = static_cast<uint32_t>(clock_.ticks() - start);
      const uint64_t due = elapsedMs * static_cast<uint64_t>(rate_) / 1000;
      while (done < due && !stop_) {
        const int n = static_cast<int>(std::min<uint64_t>(due - done, LineMix::kChunkFrames));
        mix_.mix(buffer_.data(), n, rate_);
        done += static_cast<uint64_t>(n);
        framesMixed_ += static_cast<uint64_t>(n);
      }
    }
  }
  lock_->unlock();
}

}  // namespace vantor::platform
