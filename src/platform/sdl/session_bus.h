// SDL asks for the desktop's message bus (screen saver, input method
// servers) when it starts. Where the environment names no bus and the
// user's runtime folder holds none, the bus library starts dbus-launch to
// find or make one, a fork of the whole program before the window opens;
// where no dbus-launch is installed that fork can only fail. Then the bus
// is named as the runtime folder's, which the library would have tried
// first: the look-up fails at once, as it would have after the fork.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantor::platform {

// The bus address to set, or none when the look-up can find something:
// `address` (the environment's, null when unset) names a bus, the runtime
// folder `runtimeDir` holds one, or dbus-launch is in one of `searched`.
std::optional<std::string> sessionBusStandIn(const char* address, const char* runtimeDir,
                                             const std::vector<std::string>& searched);

// Before SDL starts: sets DBUS_SESSION_BUS_ADDRESS to sessionBusStandIn()
// of this process's environment (PATH and the library's own folder), if any.
void skipHopelessBusLaunch();

}  // namespace vantor::platform
