/*
 * Runs one long-lived thread that sleeps until a watch is requested, polls the caller's
 * descriptors together with a private pipe, and reports back by clearing the request. The mutex
 * guards the request, and one condition variable serves both sides. End a watch with stop() before
 * starting the next, since a poll under way uses its own copy of the descriptors.
 */
#include "platform/posix/socket_watcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vantor::platform {

SocketWatcher::~SocketWatcher() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      quit_ = true;
    }
    const char byte = 0;
    [[maybe_unused]] ssize_t written = ::write(pipe_[1], &byte, 1);
    changed_.notify_all();
    thread_.join();
  }
  for (int fd : pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

bool SocketWatcher::ensureThread() {
  if (thread_.joinable()) return true;
  if (pipe_[0] < 0) {
    if (::pipe(pipe_) != 0) return false;
    // Non-blocking, so that stop() can read the pipe until it is empty without hanging.
    for (int fd : pipe_) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool SocketWatcher::start(std::vector<pollfd> fds, std::function<void()> wake) {
  if (fds.empty() || !ensureThread()) return false;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    fds_ = std::move(fds);
    wake_ = std::move(wake);
    requested_ = true;
  }
  changed_.notify_all();
  return true;
}

void SocketWatcher::stop() {
  std::unique_lock<std::mutex> hold(mutex_);
  if (!requested_) return;
  // The byte ends a poll that has no timeout; the wait then releases the mutex for the thread to
  // finish.
  const char byte = 0;
  [[maybe_unused]] ssize_t written = ::write(pipe_[1], &byte, 1);
  changed_.wait(hold, [this] { return !requested_; });
  // A byte left behind would end the next watch at once.
  char drain[16];
  while (::read(pipe_[0], drain, sizeof drain) > 0) {
  }
}

void SocketWatcher::run() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    changed_.wait(hold, [this] { return quit_ || requested_; });
    if (quit_) return;
    std::vector<pollfd> fds = fds_;
    fds.push_back(pollfd{pipe_[0], POLLIN, 0});
    hold.unlock();
    int ready = -1;
    while (ready < 0) {
      ready = ::poll(fds.data(), fds.size(), -1);
      if (ready < 0 && errno != EINTR) break;
    }
    bool socketReady = false;
    // Leaves out the last entry, the pipe. Errors and hang-ups count as ready too.
    for (size_t i = 0; i + 1 < fds.size(); ++i) socketReady = socketReady || fds[i].revents != 0;
    hold.lock();
    // Woken under the lock: stop() waits for it, so the wake never outlives the watch.
    if (socketReady && wake_) wake_();
    requested_ = false;
    wake_ = nullptr;
    changed_.notify_all();
  }
}

}  // namespace vantor::platform
