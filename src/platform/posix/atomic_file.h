// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace vantor::platform {

// Writes `bytes` to a new file beside `path` (mkstemp, same directory),
// syncs it and renames it over `path`. The new file gets `mode`.
bool writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode = 0644);

// mkdir -p: creates `path` and its missing parents with `mode`.
bool makeDirectories(const std::string& path, mode_t mode);

}  // namespace vantor::platform
