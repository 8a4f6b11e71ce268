// Where the running program lies: its directory, where the files that come
// with it are looked for.
#pragma once

#include <string>

namespace vantor::platform {

// The directory of the running executable; from `argv0` when the system
// cannot say.
std::string programDirectory(const char* argv0);

}  // namespace vantor::platform
