// Watches socket descriptors on a thread of its own while the main thread
// blocks elsewhere (in the window system's queue): as soon as one of them
// is ready it calls the wake given to `start`, once per watch, so that a
// rest ends at once for a socket as it does for a key. The descriptors
// are only looked at, never read or closed, here.
#pragma once

#include <poll.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantor::platform {

class SocketWatcher {
 public:
  SocketWatcher() = default;
  ~SocketWatcher();
  SocketWatcher(const SocketWatcher&) = delete;
  SocketWatcher& operator=(const SocketWatcher&) = delete;

  // Starts watching `fds` (their `events`); `wake` is called from the
  // watcher's thread when one is ready. False when no thread could be had.
  bool start(std::vector<pollfd> fds, std::function<void()> wake);
  // Returns once the watcher no longer looks at the descriptors of the
  // last start, so that they may be read and closed again.
  void stop();

 private:
  bool ensureThread();
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  int pipe_[2] = {-1, -1};  // a byte in it ends the watcher's poll
  std::vector<pollfd> fds_;
  std::function<void()> wake_;
  bool requested_ = false;  // a watch is asked for or under way
  bool quit_ = false;
};

}  // namespace vantor::platform
