// Finding the volume names at start-up from the command line, the
// directory or a configuration key.
#pragma once

#include <string>

#include "archive/configuration.h"
#include "archive/resource_kind.h"
#include "platform/platform.h"

namespace vantor::archive {

// `commandLine` is the engine's command line: the game directory or
// "-R=KEY" at its start (Shift-JIS bytes, or a native path as given); an
// existing directory is always the game directory. Returns whether
// discovery succeeded; `names` is filled either way (empty names on
// failure). May change the current directory and show a message box.
bool discoverVolumeNames(const std::string& commandLine, platform::Platform& platform,
                         Configuration& configuration, VolumeNames& names);

}  // namespace vantor::archive
