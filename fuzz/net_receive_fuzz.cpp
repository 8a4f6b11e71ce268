// The network receive path on arbitrary byte streams: a client's
// connection and a relay slot, fed in pieces whose sizes come from the input.
#include <cstdint>
#include <map>
#include <vector>

#include "net/network.h"

using namespace vantor;

namespace {

// Sockets whose one peer stream is what the input says; sends are dropped.
class StreamSockets final : public platform::Sockets {
 public:
  struct Socket {
    platform::SocketListener* listener = nullptr;
    uint32_t message = 0;
    std::vector<uint8_t> arrived;
    // Index of the next byte to hand out. Bytes already read stay in arrived, and read never
    // passes its end, which the subtraction in receive relies on.
    size_t read = 0;
    // Stops events and makes sends fail; receive still hands out what had arrived.
    bool closed = false;
  };

  bool startup() override { return true; }
  uint32_t localAddress() override { return 0x7F000001; }
  platform::SocketId open() override {
    sockets_[next_] = Socket{};
    return next_++;
  }
  bool listen(platform::SocketId, uint16_t, int) override { return true; }
  bool connect(platform::SocketId, uint32_t, uint16_t) override { return true; }
  platform::SocketId accept(platform::SocketId) override { return open(); }
  // A later call replaces the listener and its message. The last argument is ignored, so event
  // passes on a bit whether or not it was asked for.
  bool select(platform::SocketId id, platform::SocketListener* listener, uint32_t message, uint32_t) override {
    sockets_[id].listener = listener;
    sockets_[id].message = message;
    return true;
  }
  uint16_t localPort(platform::SocketId) override { return 1; }
  size_t send(platform::SocketId id, const uint8_t*, size_t size, platform::SocketResult& result) override {
    result = sockets_[id].closed ? platform::SocketResult::Failed : platform::SocketResult::Ok;
    return sockets_[id].closed ? 0 : size;
  }
  size_t receive(platform::SocketId id, uint8_t* out, size_t size, bool peek, platform::SocketResult& result) override {
    Socket& socket = sockets_[id];
    const size_t count = std::min(size, socket.arrived.size() - socket.read);
    std::copy_n(socket.arrived.begin() + static_cast<std::ptrdiff_t>(socket.read), count, out);
    if (!peek) socket.read += count;
    // Running out of bytes reads as WouldBlock, not as the end of the stream; a request for zero
    // bytes gives it too.
    result = count > 0 ? platform::SocketResult::Ok : platform::SocketResult::WouldBlock;
    return count;
  }
  void closeGracefully(platform::SocketId id, bool) override { sockets_[id].closed = true; }
  // Nothing is queued here: listeners hear only from direct calls of event.
  void collect(const std::function<void(const platform::Event&)>&) override {}
  void deliver(const platform::Event&) override {}
  bool active() const override { return true; }

  // Tells a socket's listener about an event, as the pump would.
  void event(platform::SocketId id, uint32_t bit) {
    Socket& socket = sockets_[id];
    if (!socket.closed && socket.listener != nullptr) socket.listener->onSocketEvent(socket.message, id, bit, 0);
  }
  Socket& socket(platform::SocketId id) { return sockets_[id]; }
  platform::SocketId last() const { return next_ - 1; }

 private:
  std::map<platform::SocketId, Socket> sockets_;
  platform::SocketId next_ = 1;
};

class SilentDialogs final : public platform::Dialogs {
 public:
  platform::BoxAnswer messageBox(const std::string&, const std::optional<std::string>&, platform::BoxButtons) override {
    return platform::BoxAnswer::Ok;
  }
};

// Feeds the rest of the input to `id` in pieces: a length byte, then that many bytes.
void feed(StreamSockets& sockets, platform::SocketId id, const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at < size) {
    // A length byte n asks for n + 1 bytes, cut to what is left after it: with 5 bytes left, a 9
    // gives min(10, 4) = 4. A length byte at the very end gives an empty piece, and the read
    // events still follow.
    const size_t piece = std::min<size_t>(data[at] + 1u, size - at - 1);
    ++at;
    auto& arrived = sockets.socket(id).arrived;
    arrived.insert(arrived.end(), data + at, data + at + piece);
    at += piece;
    // Repeated, so that a listener taking only part of a piece per event is called again for the
    // rest; events after a close do nothing.
    for (int i = 0; i < 4; ++i) sockets.event(id, platform::kSocketRead);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  StreamSockets sockets;
  SilentDialogs dialogs;
  const uint32_t max = data[1] % 8 + 1;
  if ((data[0] & 1) == 0) {
    net::NetClient client(sockets, dialogs);
    if (!client.start("127.0.0.1", 1, max)) return 0;
    const platform::SocketId id = sockets.last();
    // connect only returns true, so the connection has to be reported by hand before any data.
    sockets.event(id, platform::kSocketConnect);
    feed(sockets, id, data + 2, size - 2);
    while (client.takeData()) {
    }
  } else {
    net::NetServer server(sockets);
    if (!server.create(1, max)) return 0;
    // Taken before the accept events, since each accept opens a socket and moves last().
    const platform::SocketId listening = sockets.last();
    sockets.event(listening, platform::kSocketAccept);
    sockets.event(listening, platform::kSocketAccept);
    // The first accepted socket has the id right after the listening one; a second one gets no
    // data.
    feed(sockets, listening + 1, data + 2, size - 2);
  }
  return 0;
}
