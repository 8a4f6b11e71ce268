/*
 * Picks the settings folder from two environment values, the first absolute one winning.
 */
#include "platform/config_folder.h"

#include <cstdlib>

namespace vantor::platform {
namespace {

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// A path of slashes alone becomes empty, so a home of "/" gives "/.config/vantor36" without a
// doubled slash.
std::string withoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string configFolder(const char* xdgConfigHome, const char* home) {
  if (isAbsolute(xdgConfigHome)) return withoutTrailingSlashes(xdgConfigHome) + "/vantor36";
  if (isAbsolute(home)) return withoutTrailingSlashes(home) + "/.config/vantor36";
  return {};
}

std::string defaultConfigFolder() { return configFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

}  // namespace vantor::platform
