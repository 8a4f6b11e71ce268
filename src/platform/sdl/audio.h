// The sound device: SDL audio opened once, its callback mixing the lines.
// When no device opens (a container, a busy card) or the player asked for
// --mute, the output is a clocked null output on the real clock, so that
// positions, loop ends and waits still advance in real time.
#pragma once

#include <memory>

#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/sync.h"

namespace vantor::platform {

// `mute`: open no device and print nothing. Otherwise a device that cannot
// be opened gives one warning line on stderr.
std::unique_ptr<AudioOutput> makeSdlAudio(bool mute, Clock& clock, Sync& sync);

}  // namespace vantor::platform
