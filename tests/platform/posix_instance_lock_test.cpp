/*
 * Checks that a named lock in a directory has one holder at a time, and that a refused copy gets
 * the holder to show its window. A failed acquire() sends the request through a socket beside the
 * lock, and the holder picks it up by polling takeRaiseRequest(). Destroying the holder frees the
 * name and removes the socket.
 */
#include "platform/posix/instance_lock.h"

#include "platform/posix/raise_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

TEST(FileInstanceLock, SecondHolderIsRefused) {
  testing::TempDir temp;
  // On the heap, so that the test can release the lock halfway by destroying it.
  auto first = std::make_unique<FileInstanceLock>(temp.path());
  // Both objects live in one process, so the lock has to tell holders apart and not just
  // processes.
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

// A second copy asks the first, through the socket beside the lock, to show
// its window; a socket left by a copy that crashed reaches nobody.
TEST(FileInstanceLock, ASecondCopyAsksTheHolderToRaiseItsWindow) {
  testing::TempDir temp;
  {
    FileInstanceLock first(temp.path());
    ASSERT_TRUE(first.acquire("QuillVantor35"));
    EXPECT_FALSE(first.takeRaiseRequest()) << "nobody asked yet";
    FileInstanceLock second(temp.path());
    EXPECT_FALSE(second.acquire("QuillVantor35"));
    // The refused acquire() has already asked; no further call is needed.
    EXPECT_TRUE(second.holderAsked());
    EXPECT_TRUE(first.takeRaiseRequest());
    EXPECT_FALSE(first.takeRaiseRequest()) << "one request, one raise";
    EXPECT_FALSE(RaiseChannel::requestRaise((temp.path() / "missing.sock").string()));
  }
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "QuillVantor35.sock")) << "the holder removes its socket";
  // A stale socket file (its owner gone) is replaced by the next holder.
  {
    const std::string path = (temp.path() / "QuillVantor35.sock").string();
    // Binding creates the socket file and closing the descriptor leaves it there, just as a crash
    // would.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_FALSE(RaiseChannel::requestRaise(path)) << "nobody listens on a stale socket";
  }
  FileInstanceLock next(temp.path());
  ASSERT_TRUE(next.acquire("QuillVantor35"));
  FileInstanceLock later(temp.path());
  EXPECT_FALSE(later.acquire("QuillVantor35"));
  EXPECT_TRUE(later.holderAsked());
  EXPECT_TRUE(next.takeRaiseRequest());
}

// Without XDG_RUNTIME_DIR the lock lives in vantor36-<uid> under TMPDIR,
// which must be private.
TEST(FileInstanceLock, PrivateDirectoryMustBeOurs) {
  testing::TempDir temp;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* tmp = std::getenv("TMPDIR");
  // Copies, since the pointers from getenv need not stay valid once the environment is changed.
  const std::string savedRuntime = runtime ? runtime : "", savedTmp = tmp ? tmp : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", temp.path().c_str(), 1);
  const std::string dir = temp / ("vantor36-" + std::to_string(::getuid()));

  // The results are only gathered here and checked after the environment is restored.
  bool madePrivate = false, refusedOpen = false;
  {
    FileInstanceLock lock;
    madePrivate = lock.acquire("QuillVantor35");
  }
  struct stat info;
  const bool isPrivate = ::stat(dir.c_str(), &info) == 0 && (info.st_mode & 0777) == 0700;
  ::chmod(dir.c_str(), 0755);
  {
    // The first lock has been released, so it is the mode 0755 that gets this one refused.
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
