#include "platform/sdl/compose_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace vantor::platform {
namespace {

namespace fs = std::filesystem;

// The Compose cache is ours only where the environment names none; a
// configuration folder that is not there (or none at all) changes nothing.
TEST(ComposeCache, NamesAFolderOfOursOnlyWhereTheEnvironmentNamesNone) {
  const fs::path root = fs::path(testing::TempDir()) / "compose-cache-test";
  fs::remove_all(root);
  fs::create_directories(root / "config");
  const std::string ours = (root / "config" / "compose-cache").string();
  struct Case {
    const char* given;       // XCOMPOSECACHE before, null: unset
    std::string configDir;
    std::string expected;    // after, "": unset
  } cases[] = {
      {nullptr, (root / "config").string(), ours},
      {nullptr, (root / "config").string(), ours},  // the folder is there already
      {"/theirs", (root / "config").string(), "/theirs"},
      {"", (root / "config").string(), ours},  // empty names nothing
      {nullptr, "", ""},
      {nullptr, (root / "missing").string(), ""},
  };
  for (const Case& c : cases) {
    if (c.given != nullptr) {
      ::setenv("XCOMPOSECACHE", c.given, 1);
    } else {
      ::unsetenv("XCOMPOSECACHE");
    }
    useComposeCache(c.configDir);
    const char* now = std::getenv("XCOMPOSECACHE");
    EXPECT_EQ(now != nullptr ? std::string(now) : std::string(), c.expected) << c.configDir;
  }
  struct stat st{};
  ASSERT_EQ(::stat(ours.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(root / "missing"));
  ::unsetenv("XCOMPOSECACHE");
  fs::remove_all(root);
}

}  // namespace
}  // namespace vantor::platform
