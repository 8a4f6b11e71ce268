/*
 * Decides from the environment and the file system whether a bus address has to be set, and sets
 * it. skipHopelessBusLaunch() gathers the folders and variables; sessionBusStandIn() only tests
 * them and changes nothing.
 */
#include "platform/sdl/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vantor::platform {

std::optional<std::string> sessionBusStandIn(const char* address, const char* runtimeDir,
                                             const std::vector<std::string>& searched) {
  if (address != nullptr && *address != '\0') return std::nullopt;
  if (runtimeDir == nullptr || runtimeDir[0] != '/') return std::nullopt;
  const std::string bus = std::string(runtimeDir) + "/bus";
  struct stat st{};
  // lstat does not follow links, so even a dangling link named bus counts as present.
  if (::lstat(bus.c_str(), &st) == 0) return std::nullopt;
  for (const std::string& folder : searched) {
    // An empty PATH element means the current folder.
    const std::string file = (folder.empty() ? std::string(".") : folder) + "/dbus-launch";
    if (::access(file.c_str(), X_OK) == 0) return std::nullopt;
  }
  return "unix:path=" + bus;
}

void skipHopelessBusLaunch() {
  // The library runs its own folder's copy first, then one on the PATH.
  std::vector<std::string> searched = {"/usr/bin", "/usr/local/bin", "/bin"};
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    size_t from = 0;
    for (size_t colon; (colon = list.find(':', from)) != std::string::npos; from = colon + 1) {
      // "/a::/b" adds "/a" and an empty element here; the rest, "/b", is added after the loop.
      searched.push_back(list.substr(from, colon - from));
    }
    searched.push_back(list.substr(from));
  }
  const std::optional<std::string> standIn =
      sessionBusStandIn(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"), searched);
  if (standIn) ::setenv("DBUS_SESSION_BUS_ADDRESS", standIn->c_str(), 1);
}

}  // namespace vantor::platform
