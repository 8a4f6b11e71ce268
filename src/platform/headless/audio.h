// Headless sound: no device; the lines are pulled in engine time by a
// clocked null output (virtual time by default, so runs repeat exactly).
#pragma once

#include <memory>

#include "platform/clocked_audio_output.h"

namespace vantor::platform {

std::unique_ptr<ClockedAudioOutput> makeHeadlessAudio(Clock& clock, Sync& sync);

}  // namespace vantor::platform
