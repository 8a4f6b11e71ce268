#include "platform/sdl/session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vantor::platform {
namespace {

namespace fs = std::filesystem;

// The bus is named only where the look-up could only have failed after a
// fork: no bus named or in the runtime folder, no dbus-launch to run.
TEST(SessionBus, NamedOnlyWhereTheLaunchCannotFindOne) {
  const fs::path root = fs::path(testing::TempDir()) / "session-bus-test";
  fs::remove_all(root);
  fs::create_directories(root / "empty-runtime");
  fs::create_directories(root / "bus-runtime");
  fs::create_directories(root / "bin");
  fs::create_directories(root / "other-bin");
  // A listening socket, as a bus daemon leaves in the runtime folder.
  const int bus = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(bus, 0);
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  const std::string busPath = (root / "bus-runtime" / "bus").string();
  ASSERT_LT(busPath.size(), sizeof where.sun_path);
  busPath.copy(where.sun_path, busPath.size());
  ASSERT_EQ(::bind(bus, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
  const fs::path launcher = root / "bin" / "dbus-launch";
  std::ofstream(launcher) << "#!/bin/sh\n";
  fs::permissions(launcher, fs::perms::owner_all);
  // Not executable: execvp would pass it by.
  std::ofstream(root / "other-bin" / "dbus-launch") << "#!/bin/sh\n";
  fs::permissions(root / "other-bin" / "dbus-launch", fs::perms::owner_read | fs::perms::owner_write);

  const std::string empty = (root / "empty-runtime").string();
  const std::string withBus = (root / "bus-runtime").string();
  const std::vector<std::string> noLauncher = {(root / "other-bin").string()};
  const std::vector<std::string> launcherFound = {(root / "other-bin").string(), (root / "bin").string()};
  struct Case {
    const char* address;
    const char* runtimeDir;
    const std::vector<std::string>* searched;
    std::optional<std::string> expected;
  } cases[] = {
      {nullptr, empty.c_str(), &noLauncher, "unix:path=" + empty + "/bus"},
      {"", empty.c_str(), &noLauncher, "unix:path=" + empty + "/bus"},  // empty names nothing
      {"unix:path=/run/user/1000/bus", empty.c_str(), &noLauncher, std::nullopt},
      {nullptr, withBus.c_str(), &noLauncher, std::nullopt},
      {nullptr, empty.c_str(), &launcherFound, std::nullopt},
      {nullptr, nullptr, &noLauncher, std::nullopt},   // no runtime folder: left to the library
      {nullptr, "relative", &noLauncher, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sessionBusStandIn(c.address, c.runtimeDir, *c.searched), c.expected)
        << (c.address ? c.address : "(unset)") << " " << (c.runtimeDir ? c.runtimeDir : "(unset)");
  }
  ::close(bus);
  fs::remove_all(root);
}

}  // namespace
}  // namespace vantor::platform
