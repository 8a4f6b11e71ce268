// Everything the engine needs of the operating system, handed to the
// subsystems that use it. Built by one of the backends (sdl/, headless/).
#pragma once

#include <memory>
#include <string>

#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/config_store.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/font_rasterizer.h"
#include "platform/input_devices.h"
#include "platform/midi_out.h"
#include "platform/instance_lock.h"
#include "platform/process.h"
#include "platform/sockets.h"
#include "platform/sync.h"
#include "platform/text_codec.h"
#include "platform/window.h"

namespace vantor::platform {

struct Platform {
  Clock& clock;
  Sync& sync;
  EventPump& events;
  Window& window;
  Dialogs& dialogs;
  ConfigStore& config;
  Files& files;
  TextCodec& codec;
  Process& process;
  InstanceLock& instanceLock;
  InputDevices& input;
  FontRasterizer& fonts;
  // The sound device (or its clocked stand-in) that the sound lines play through.
  AudioOutput& audio;
  // The MIDI mapper: streams and long messages, played on the audio output.
  MidiOut& midi;
  // TCP sockets whose events come through the event pump.
  Sockets& sockets;
  // Windows-style version number of the system: the low byte is the major
  // version (start-up refuses 3 and below).
  unsigned systemVersion = 4;
};

}  // namespace vantor::platform
