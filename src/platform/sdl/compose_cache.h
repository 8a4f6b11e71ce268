// The X input method of a window (the local one when no input method
// server is configured) reads the locale's Compose table, half a megabyte
// of text, each time a window opens. libX11 keeps a parsed copy in the
// folder XCOMPOSECACHE names, checked against the table it was made from;
// when the environment names none, one of ours, in the configuration
// folder, is used. (libX11 keeps no such copy for the superuser.)
#pragma once

#include <string>

namespace vantor::platform {

// Before the display opens: XCOMPOSECACHE names `configDir`/compose-cache
// (made, private to the user, when missing) unless the environment already
// names a folder. Nothing changes when `configDir` is empty (the run keeps
// no configuration) or the folder cannot be made.
void useComposeCache(const std::string& configDir);

}  // namespace vantor::platform
