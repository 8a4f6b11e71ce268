#include "platform/posix/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

TEST(FileInstanceLock, SecondHolderIsRefused) {
  testing::TempDir temp;
  auto first = std::make_unique<FileInstanceLock>(temp.path());
  FileInstanceLock second(temp.path());
  EXPECT_TRUE(first->acquire("QuillVantor35"));
  EXPECT_FALSE(second.acquire("QuillVantor35"));
  FileInstanceLock other(temp.path());
  EXPECT_TRUE(other.acquire("SomethingElse"));
  first.reset();
  EXPECT_TRUE(second.acquire("QuillVantor35"));
  FileInstanceLock bad(temp.path());
  EXPECT_FALSE(bad.acquire("../escape"));
}

// Without XDG_RUNTIME_DIR the lock lives in vantor36-<uid> under TMPDIR,
// which must be private.
TEST(FileInstanceLock, PrivateDirectoryMustBeOurs) {
  testing::TempDir temp;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* tmp = std::getenv("TMPDIR");
  const std::string savedRuntime = runtime ? runtime : "", savedTmp = tmp ? tmp : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", temp.path().c_str(), 1);
  const std::string dir = temp / ("vantor36-" + std::to_string(::getuid()));

  bool madePrivate = false, refusedOpen = false;
  {
    FileInstanceLock lock;
    madePrivate = lock.acquire("QuillVantor35");
  }
  struct stat info;
  const bool isPrivate = ::stat(dir.c_str(), &info) == 0 && (info.st_mode & 0777) == 0700;
  ::chmod(dir.c_str(), 0755);
  {
    FileInstanceLock lock;
    refusedOpen = !lock.acquire("QuillVantor35");
  }

  if (runtime) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  if (tmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_TRUE(madePrivate);
  EXPECT_TRUE(isPrivate);
  EXPECT_TRUE(refusedOpen);
}

}  // namespace
}  // namespace vantor::platform
