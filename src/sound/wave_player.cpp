/*
 * Plays one wave at a time, each start on a worker thread of its own. The engine thread copies the
 * bytes out of the archive cache into a Worker and starts it; after that the two talk through
 * atomic members and two events, wake towards the worker and answered back. Every start first
 * stops and joins the previous worker, so two never use the device together. openWave must come
 * before the pair and format methods, which read the capabilities it stores.
 */
#include "sound/wave_player.h"

#include "sound/wave_format.h"
#include "sound/wave_pair.h"

namespace vantor::sound {

using platform::WaitableEvent;

// One start of a sound. The engine thread asks through flags and the wake
// event (stop before position, the device's end before both); the worker
// answers a position through `answered`.
struct WavePlayer::Worker {
  std::vector<uint8_t> wave;  // owned copy: later cache activity cannot disturb playback
  uint32_t loops = 0;
  std::unique_ptr<WaitableEvent> wake;
  std::unique_ptr<WaitableEvent> answered;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> positionRequested{false};
  std::atomic<bool> answerReady{false};
  std::atomic<bool> ended{false};
  std::atomic<int64_t> lastPosition{0};
  std::unique_ptr<platform::Thread> thread;

  void run(platform::WaveOut& out);
  void answerPosition(platform::WaveOut& out, const WaveFormat& format);
  // Also signals answered, because a position request made just as the sound ends would otherwise
  // wait forever.
  void end() {
    ended = true;
    answered->set();
  }
};

void WavePlayer::Worker::answerPosition(platform::WaveOut& out, const WaveFormat& format) {
  // A device that cannot tell keeps the last answer.
  if (auto bytes = out.positionBytes()) {
    const uint64_t rate = format.averageBytesPerSecond;
    // Milliseconds, from whole seconds and remainder apart to keep the products small: 441000
    // bytes at 176400 a second give 2 × 1000 + 88200 × 1000 / 176400 = 2500.
    lastPosition = static_cast<int64_t>(*bytes / rate * 1000 + *bytes % rate * 1000 / rate);
  }
  answerReady = true;
  answered->set();
}

void WavePlayer::Worker::run(platform::WaveOut& out) {
  auto parsed = parseWave(wave);
  if (!parsed || !out.open(parsed->format, *wake)) return end();
  if (!out.play(parsed->samples.data(), parsed->samples.size(), loops)) {
    out.close();
    return end();
  }
  for (;;) {
    // One wake may stand for several requests, so the end and both flags are looked at each time;
    // with none of them set the loop waits again.
    wake->wait(platform::kWaitForever);
    if (out.finished()) break;
    if (stopRequested.exchange(false)) {
      out.reset();
      break;
    }
    if (positionRequested.exchange(false)) answerPosition(out, parsed->format);
  }
  out.close();
  end();
}

WavePlayer::WavePlayer(platform::WaveOut& out, platform::Sync& sync, archive::CachedArchiveSet& waves)
    : out_(out), sync_(sync), waves_(waves) {}

WavePlayer::~WavePlayer() { stopWorker(); }

bool WavePlayer::openWave(const archive::VolumeNameTable& names, int32_t limit) {
  caps_ = out_.capabilities();
  return waves_.open(names, archive::kindInfo(archive::ResourceKind::Wave).tempFolderName, limit);
}

bool WavePlayer::playWave(int32_t entry, int32_t loops) {
  if (entry <= 0) return false;
  // The old sound stops even if the fetch below then fails.
  stopWorker();
  const uint8_t* data = waves_.fetch(entry, true);
  if (data == nullptr) return false;
  return startWorker(std::vector<uint8_t>(data, data + waves_.cachedSize(entry)), loops);
}

bool WavePlayer::playWavePair(int32_t first, int32_t second, int32_t loops) {
  if (first <= 0 || second <= 0) return false;
  stopWorker();
  // The second without eviction, so that the first stays valid.
  const uint8_t* a = waves_.fetch(first, true);
  if (a == nullptr) return false;
  const uint32_t aSize = waves_.cachedSize(first);
  const uint8_t* b = waves_.fetch(second, false);
  if (b == nullptr) return false;
  auto wave = buildWavePair({a, aSize}, {b, waves_.cachedSize(second)}, caps_.channels);
  if (!wave) return false;
  return startWorker(std::move(*wave), loops);
}

bool WavePlayer::startWorker(std::vector<uint8_t> wave, int32_t loops) {
  stopWorker();
  auto worker = std::make_unique<Worker>();
  worker->wave = std::move(wave);
  worker->loops = loops < 0 ? platform::kWaveLoopForever : static_cast<uint32_t>(loops);
  worker->wake = sync_.createEvent(true, false);
  worker->answered = sync_.createEvent(true, false);
  if (!worker->wake || !worker->answered) return false;
  // The thread keeps this plain pointer, which stays valid when ownership moves into worker_, even
  // if the thread is already running by then.
  Worker* w = worker.get();
  worker->thread = sync_.startThread([w, this] { w->run(out_); });
  if (!worker->thread) return false;
  worker_ = std::move(worker);
  return true;
}

void WavePlayer::stopWorker() {
  if (!worker_) return;
  // The flag goes before the event: a worker woken first could find nothing to do and wait again.
  worker_->stopRequested = true;
  worker_->wake->set();
  worker_->thread->join();
  worker_.reset();
}

void WavePlayer::stopWave() { stopWorker(); }

int64_t WavePlayer::wavePosition() {
  if (!worker_ || worker_->ended) return -1;
  // Cleared before the request, so that after the wait it tells a real answer from the wake-up
  // that end() gives, which yields −1.
  worker_->answerReady = false;
  worker_->positionRequested = true;
  worker_->wake->set();
  worker_->answered->wait(platform::kWaitForever);
  return worker_->answerReady ? worker_->lastPosition.load() : -1;
}

bool WavePlayer::waveFormatSupported(int channels, int rateKhz, int bits) const {
  int r;
  switch (rateKhz) {
    case 11: r = 0; break;
    case 22: r = 4; break;
    case 44: r = 8; break;
    default: return false;
  }
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return false;
  // Four bits for each rate, then 2 for 16-bit and 1 for stereo: 44 kHz, 16-bit, stereo is bit 8 +
  // 2 + 1 = 11.
  const int bit = r + (bits == 16 ? 2 : 0) + (channels == 2 ? 1 : 0);
  return (caps_.formats >> bit & 1) != 0;
}

}  // namespace vantor::sound
