// Non-blocking TCP sockets whose events arrive as messages through the
// message pump, so that everything a socket does happens on the main
// thread between two commands or inside a wait.
//
// A socket asks for events with `select`: each one is posted as an
// EventType::Socket message (`code` = the message number it was asked
// for, `x` = the socket, `y` = socketEventBits | error << 8) and handed to
// its listener when the pump delivers it. Read is posted again only after
// new bytes arrived or the listener consumed some; Write once after a
// connection is made and again after a send reported WouldBlock; Accept
// while a connection waits; Connect once, with the error of a failed one;
// Close once when the peer has ended (after its last bytes were offered)
// or the connection broke. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/events.h"

namespace vantor::platform {

using SocketId = int32_t;
inline constexpr SocketId kNoSocket = -1;

// Event bits: what `select` asks for and what an event reports.
inline constexpr uint32_t kSocketRead = 0x01;
inline constexpr uint32_t kSocketWrite = 0x02;
inline constexpr uint32_t kSocketAccept = 0x08;
inline constexpr uint32_t kSocketConnect = 0x10;
inline constexpr uint32_t kSocketClose = 0x20;

// How long a graceful close waits for the peer's end before it closes anyway.
inline constexpr uint32_t kGracefulCloseMs = 2000;

enum class SocketResult : uint8_t {
  Ok,          // some bytes went (or 0 at the peer's end, for receive)
  WouldBlock,  // nothing now: wait for the next Write (send) or Read (receive) event
  NoBuffers,   // the system is short of buffers: send less at once
  Failed,      // the connection is broken or the socket unknown
};

class SocketListener {
 public:
  virtual ~SocketListener() = default;
  // One event (a single bit of the above) for `socket`, as message
  // `message`; `error` is 0 or the system's error number.
  virtual void onSocketEvent(uint32_t message, SocketId socket, uint32_t event, int error) = 0;
};

class Sockets {
 public:
  virtual ~Sockets() = default;

  // Makes sockets usable; true when they are (again true on later calls).
  virtual bool startup() = 0;
  // The first IPv4 address of this machine that is not a loopback one,
  // else 127.0.0.1, as a.b.c.d = a << 24 | b << 16 | c << 8 | d.
  virtual uint32_t localAddress() = 0;

  // A TCP socket; kNoSocket on failure.
  virtual SocketId open() = 0;
  // Binds to every local address at `port` (0: one the system picks) and listens.
  virtual bool listen(SocketId socket, uint16_t port, int backlog) = 0;
  // Starts connecting; the outcome comes as a Connect event.
  virtual bool connect(SocketId socket, uint32_t address, uint16_t port) = 0;
  // Takes a waiting connection from a listening socket; kNoSocket when none.
  virtual SocketId accept(SocketId listening) = 0;
  // Asks for the events in `events` as `message`, delivered to `listener`
  // (not owned; must outlive the socket or select it away with null).
  virtual bool select(SocketId socket, SocketListener* listener, uint32_t message, uint32_t events) = 0;
  // The port a socket is bound to (0 when unknown).
  virtual uint16_t localPort(SocketId socket) = 0;

  // Sends up to `size` bytes; returns how many were taken.
  virtual size_t send(SocketId socket, const uint8_t* bytes, size_t size, SocketResult& result) = 0;
  // Receives (or, with `peek`, looks at) up to `size` bytes; returns how many.
  virtual size_t receive(SocketId socket, uint8_t* out, size_t size, bool peek, SocketResult& result) = 0;

  // Shuts sending down after what is queued, discards what arrives, and
  // closes once the peer has ended too or kGracefulCloseMs have passed,
  // never blocking. The socket's events stop at once; with `notify`, one
  // Close event (error 0) reaches its listener when it is finally closed;
  // closing it again without `notify` takes that notice back.
  virtual void closeGracefully(SocketId socket, bool notify) = 0;

  // The pump's side: looks at every socket without blocking and posts its
  // events; then the pump hands each one back here when it is taken.
  virtual void collect(const std::function<void(const Event&)>& post) = 0;
  virtual void deliver(const Event& event) = 0;
  // True while some socket is open (the pump need not look otherwise).
  virtual bool active() const = 0;
  // While the pump blocks elsewhere: from `watch` on, `wake` is called
  // (from another thread) as soon as a socket has something for `collect`;
  // `unwatch` returns once that watching has ended. False when there is
  // nothing to watch or it cannot be done (the pump then looks in slices).
  virtual bool watch(std::function<void()> /*wake*/) { return false; }
  virtual void unwatch() {}
};

// The fields of a socket event message.
inline uint32_t socketEventBits(const Event& event) { return static_cast<uint32_t>(event.y) & 0xFF; }
inline int socketEventError(const Event& event) { return event.y >> 8; }

}  // namespace vantor::platform
