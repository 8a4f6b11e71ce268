/*
 * Picks a folder for libX11's parsed Compose table and exports it, giving up quietly at the first
 * step that fails.
 */
#include "platform/sdl/compose_cache.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace vantor::platform {

void useComposeCache(const std::string& configDir) {
  const char* named = std::getenv("XCOMPOSECACHE");
  if ((named != nullptr && *named != '\0') || configDir.empty()) return;
  const std::string folder = configDir + "/compose-cache";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  struct stat st{};
  // EEXIST is also the answer for a plain file of that name, so the kind is checked.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  ::setenv("XCOMPOSECACHE", folder.c_str(), 1);
}

}  // namespace vantor::platform
