/*
 * Makes the headless sound output on the caller's clock and sync.
 */
#include "platform/headless/audio.h"

namespace vantor::platform {

std::unique_ptr<ClockedAudioOutput> makeHeadlessAudio(Clock& clock, Sync& sync) {
  return std::make_unique<ClockedAudioOutput>(clock, sync);
}

}  // namespace vantor::platform
