// The request a second copy sends the first: "show your window". A Unix
// socket beside the single-instance lock file; only the lock's holder
// listens, and only peers of the same user are heard.
#pragma once

#include <string>

namespace vantor::platform {

class RaiseChannel {
 public:
  RaiseChannel() = default;
  ~RaiseChannel();
  RaiseChannel(const RaiseChannel&) = delete;
  RaiseChannel& operator=(const RaiseChannel&) = delete;

  // The holder of the lock: listens at `path` (a stale socket left by a
  // copy that crashed is replaced). False when it cannot.
  bool listen(const std::string& path);
  // True once for every raise request that came since the last call.
  // Never blocks.
  bool takeRequest();
  // The second copy: asks the holder listening at `path` to raise its
  // window; true when the request reached it.
  static bool requestRaise(const std::string& path);

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace vantor::platform
