// Sockets over POSIX: non-blocking TCP, looked at with poll() by the pump.
// Each socket keeps a small input buffer (filled when the pump looks, so
// that a handler's peeks and reads cost no system call) and an output
// buffer that gathers small sends into one write.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/posix/socket_watcher.h"
#include "platform/sockets.h"

namespace vantor::platform {

class PosixSockets final : public Sockets {
 public:
  PosixSockets() = default;
  ~PosixSockets() override;
  PosixSockets(const PosixSockets&) = delete;
  PosixSockets& operator=(const PosixSockets&) = delete;

  bool startup() override { return true; }
  uint32_t localAddress() override;
  SocketId open() override;
  bool listen(SocketId socket, uint16_t port, int backlog) override;
  bool connect(SocketId socket, uint32_t address, uint16_t port) override;
  SocketId accept(SocketId listening) override;
  bool select(SocketId socket, SocketListener* listener, uint32_t message, uint32_t events) override;
  uint16_t localPort(SocketId socket) override;
  size_t send(SocketId socket, const uint8_t* bytes, size_t size, SocketResult& result) override;
  size_t receive(SocketId socket, uint8_t* out, size_t size, bool peek, SocketResult& result) override;
  void closeGracefully(SocketId socket, bool notify) override;
  void collect(const std::function<void(const Event&)>& post) override;
  void deliver(const Event& event) override;
  bool active() const override { return !entries_.empty(); }
  bool watch(std::function<void()> wake) override;
  void unwatch() override { watcher_.stop(); }

  static constexpr size_t kInputBuffer = 64 * 1024;
  static constexpr size_t kOutputBuffer = 64 * 1024;
  // Output is written at once when this much has gathered, else when the pump looks.
  static constexpr size_t kOutputFlushAt = 16 * 1024;

 private:
  enum class State : uint8_t { Fresh, Listening, Connecting, Connected, Closing, Closed };
  struct Entry {
    int fd = -1;
    State state = State::Fresh;
    SocketListener* listener = nullptr;
    uint32_t message = 0;
    uint32_t wanted = 0;
    std::vector<uint8_t> in;
    size_t inStart = 0;
    std::vector<uint8_t> out;
    bool ended = false;          // the peer ended or the connection broke
    int error = 0;               // why it broke (0: an orderly end)
    int connectError = -1;       // a connect outcome not yet posted (-1: none)
    bool writeArmed = false;     // post Write when writable
    bool consumed = true;        // the last Read delivery took bytes
    bool newBytes = false;       // bytes arrived since the last Read delivery
    bool posted[6] = {};         // an event of that bit is waiting in the pump's queue
    bool closeReported = false;
    bool notify = false;         // Closing: post Close when closed
    bool sendShut = false;       // Closing: our end has been shut down
    std::chrono::steady_clock::time_point deadline;
    size_t buffered() const { return in.size() - inStart; }
  };

  Entry* find(SocketId socket);
  SocketId add(int fd, State state);
  void fill(Entry& entry);
  static bool hasRoom(const Entry& entry);
  // What poll() is asked for: by collect, or (`watching`) by the watcher.
  static short pollEvents(const Entry& entry, bool watching);
  void flushOut(Entry& entry);
  void finishClose(SocketId id, Entry& entry);
  void postEvent(const std::function<void(const Event&)>& post, SocketId id, Entry& entry, uint32_t bit, int error);
  static int bitIndex(uint32_t bit);

  std::map<SocketId, Entry> entries_;
  SocketId nextId_ = 1;
  SocketWatcher watcher_;  // destroyed first: it looks at the entries' descriptors
};

}  // namespace vantor::platform
