#include "platform/posix/raise_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantor::platform {
namespace {

constexpr char kRequest[] = "raise\n";
constexpr int kRequestWaitMs = 100;  // the request follows the connection at once

bool addressOf(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The peer runs as this user.
bool samePeerUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

RaiseChannel::~RaiseChannel() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(path_.c_str());
}

bool RaiseChannel::listen(const std::string& path) {
  sockaddr_un address;
  if (fd_ >= 0 || !addressOf(path, address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Only the lock's holder gets here: a socket left at the path is stale.
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

bool RaiseChannel::takeRequest() {
  if (fd_ < 0) return false;
  bool raise = false;
  for (;;) {
    const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) break;
    char buffer[sizeof kRequest] = {};
    pollfd readable{peer, POLLIN, 0};
    if (samePeerUser(peer) && ::poll(&readable, 1, kRequestWaitMs) == 1 &&
        ::recv(peer, buffer, sizeof kRequest - 1, 0) == static_cast<ssize_t>(sizeof kRequest - 1) &&
        std::memcmp(buffer, kRequest, sizeof kRequest - 1) == 0) {
      raise = true;
    }
    ::close(peer);
  }
  return raise;
}

bool RaiseChannel::requestRaise(const std::string& path) {
  sockaddr_un address;
  if (!addressOf(path, address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A live holder accepts the connection (a socket left by a copy that
  // crashed refuses it); it reads the request at its next look.
  const bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kRequest - 1);
  ::close(fd);
  return sent;
}

}  // namespace vantor::platform
