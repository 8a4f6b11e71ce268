/*
 * Runs non-blocking TCP sockets for a pump, queuing events instead of calling listeners on the
 * spot. `collect` polls the descriptors without waiting, moves bytes between the kernel and each
 * entry's two buffers, and posts events; `deliver` later takes one such event back and calls the
 * listener set by `select`. `send` and `receive` work on the buffers and go to the kernel when
 * output has gathered or input runs short. A Read still waiting in the queue holds back the next
 * one through `posted`. A closing connection stays in `entries_` until both directions are done or
 * its deadline passes, and until any notice it owes is delivered.
 */
#include "platform/posix/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vantor::platform {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;
// A closing socket reads at most this many buffers of a peer's data per look.
constexpr int kDiscardRounds = 16;

#ifdef POLLRDHUP
constexpr short kPeerEnded = POLLRDHUP | POLLHUP;
#else
constexpr short kPeerEnded = POLLHUP;
#endif

// A blocking recv or send would hold up the pump and with it the other sockets. Close-on-exec
// keeps the descriptor out of programs started later.
bool setNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

sockaddr_in ipv4(uint32_t address, uint16_t port) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(port);
  in.sin_addr.s_addr = htonl(address);
  return in;
}

}  // namespace

PosixSockets::~PosixSockets() {
  for (auto& [id, entry] : entries_) {
    if (entry.fd >= 0) ::close(entry.fd);
  }
}

int PosixSockets::bitIndex(uint32_t bit) {
  switch (bit) {
    case kSocketRead: return 0;
    case kSocketWrite: return 1;
    case kSocketAccept: return 2;
    case kSocketConnect: return 3;
    default: return 4;
  }
}

uint32_t PosixSockets::localAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return kLoopback;
  uint32_t found = kLoopback;
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0) continue;
    sockaddr_in in{};
    std::memcpy(&in, it->ifa_addr, sizeof in);
    const uint32_t address = ntohl(in.sin_addr.s_addr);
    // The block is tested by address as well as by interface flag: 0x7F000001 >> 24 is 127, so
    // such an address is passed over.
    if ((address >> 24) == 127) continue;
    found = address;
    break;
  }
  freeifaddrs(list);
  return found;
}

PosixSockets::Entry* PosixSockets::find(SocketId socket) {
  auto it = entries_.find(socket);
  return it == entries_.end() ? nullptr : &it->second;
}

// Takes ownership of `fd`, which ends up in an entry or is closed here. A negative one, from a
// failed socket() or accept(), simply becomes `kNoSocket`.
SocketId PosixSockets::add(int fd, State state) {
  if (fd < 0) return kNoSocket;
  if (!setNonBlocking(fd)) {
    ::close(fd);
    return kNoSocket;
  }
  // Blocks are small and wanted at once.
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const SocketId id = nextId_++;
  if (nextId_ <= 0) nextId_ = 1;
  Entry& entry = entries_[id];
  entry.fd = fd;
  entry.state = state;
  // A new connection can be written to at once.
  entry.writeArmed = state == State::Connected;
  return id;
}

SocketId PosixSockets::open() { return add(::socket(AF_INET, SOCK_STREAM, 0), State::Fresh); }

bool PosixSockets::listen(SocketId socket, uint16_t port, int backlog) {
  Entry* entry = find(socket);
  if (entry == nullptr || entry->state != State::Fresh) return false;
  const int one = 1;
  // Without this, bind() can refuse the port while connections of an earlier run linger in
  // TIME_WAIT.
  setsockopt(entry->fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in in = ipv4(INADDR_ANY, port);
  if (::bind(entry->fd, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0) return false;
  if (::listen(entry->fd, backlog) != 0) return false;
  entry->state = State::Listening;
  return true;
}

// True means the attempt was taken up, not that it succeeded. The outcome goes into `connectError`
// (0 for success, an errno value for failure, -1 while pending), and `collect` turns it into a
// state change and a Connect event.
bool PosixSockets::connect(SocketId socket, uint32_t address, uint16_t port) {
  Entry* entry = find(socket);
  if (entry == nullptr || entry->state != State::Fresh) return false;
  sockaddr_in in = ipv4(address, port);
  entry->state = State::Connecting;
  // An interrupted connect() carries on in the background, so EINTR is treated like EINPROGRESS.
  if (::connect(entry->fd, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0) {
    entry->connectError = 0;
  } else if (errno != EINPROGRESS && errno != EINTR) {
    // Reported by the Connect event, as a pending connection's failure would be.
    entry->connectError = errno;
  }
  return true;
}

SocketId PosixSockets::accept(SocketId listening) {
  Entry* entry = find(listening);
  if (entry == nullptr || entry->state != State::Listening) return kNoSocket;
  // Lets `collect` post Accept again when another connection is waiting in the backlog.
  entry->posted[bitIndex(kSocketAccept)] = false;
  return add(::accept(entry->fd, nullptr, nullptr), State::Connected);
}

bool PosixSockets::select(SocketId socket, SocketListener* listener, uint32_t message, uint32_t events) {
  Entry* entry = find(socket);
  if (entry == nullptr || entry->state == State::Closing || entry->state == State::Closed) return false;
  entry->listener = listener;
  entry->message = message;
  entry->wanted = listener == nullptr ? 0 : events;
  return true;
}

uint16_t PosixSockets::localPort(SocketId socket) {
  Entry* entry = find(socket);
  if (entry == nullptr || entry->fd < 0) return 0;
  sockaddr_in in{};
  socklen_t length = sizeof in;
  if (getsockname(entry->fd, reinterpret_cast<sockaddr*>(&in), &length) != 0) return 0;
  return ntohs(in.sin_port);
}

// Writes until `out` is empty or the kernel takes no more; the rest waits for POLLOUT in
// `collect`. A lasting error marks the entry ended and drops the output, which also ends the loop.
void PosixSockets::flushOut(Entry& entry) {
  while (!entry.out.empty() && entry.fd >= 0) {
    // MSG_NOSIGNAL makes a write to a broken connection return EPIPE; a SIGPIPE would by default
    // end the process.
    const ssize_t sent = ::send(entry.fd, entry.out.data(), entry.out.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      entry.out.erase(entry.out.begin(), entry.out.begin() + sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) return;
    entry.ended = true;
    entry.error = sent < 0 ? errno : EPIPE;
    entry.out.clear();
  }
}

// May take fewer bytes than offered, so the caller must go on from the returned count. With 61440
// bytes gathered and 10000 offered, room is 65536 - 61440 = 4096 and 4096 are taken. After an
// orderly end by the peer, sending is still allowed.
size_t PosixSockets::send(SocketId socket, const uint8_t* bytes, size_t size, SocketResult& result) {
  Entry* entry = find(socket);
  if (entry == nullptr || entry->state != State::Connected || (entry->ended && entry->error != 0)) {
    result = SocketResult::Failed;
    return 0;
  }
  if (entry->out.size() >= kOutputBuffer) flushOut(*entry);
  const size_t room = kOutputBuffer - std::min(entry->out.size(), kOutputBuffer);
  if (room == 0) {
    // Asks for a Write event, which `collect` posts once `out` has drained completely.
    entry->writeArmed = true;
    result = SocketResult::WouldBlock;
    return 0;
  }
  const size_t taken = std::min(room, size);
  entry->out.insert(entry->out.end(), bytes, bytes + taken);
  // A failure in this flush still returns Ok; the recorded error makes the next send fail.
  if (entry->out.size() >= kOutputFlushAt) flushOut(*entry);
  result = SocketResult::Ok;
  return taken;
}

// Makes room, then does a single recv() into the free tail of `in`. Leftover bytes move down only
// when half the capacity is used up, which spares small reads the copying. With 50000 bytes held
// and 40000 used, 10000 move to the front and up to 55536 can arrive.
void PosixSockets::fill(Entry& entry) {
  if (entry.ended || entry.fd < 0) return;
  if (entry.inStart > 0 && entry.inStart == entry.in.size()) {
    entry.in.clear();
    entry.inStart = 0;
  }
  if (entry.inStart >= kInputBuffer / 2) {
    entry.in.erase(entry.in.begin(), entry.in.begin() + static_cast<std::ptrdiff_t>(entry.inStart));
    entry.inStart = 0;
  }
  const size_t have = entry.in.size();
  // A recv() with no space would return 0 and be mistaken for the peer's end.
  if (have >= kInputBuffer) return;
  entry.in.resize(kInputBuffer);
  const ssize_t got = ::recv(entry.fd, entry.in.data() + have, kInputBuffer - have, 0);
  entry.in.resize(have + (got > 0 ? static_cast<size_t>(got) : 0));
  if (got > 0) {
    entry.newBytes = true;
  } else if (got == 0) {
    entry.ended = true;
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    entry.ended = true;
    entry.error = errno;
  }
}

// Buffered bytes are handed out even after the connection ended, so an end or error shows only
// when none are left. For a nonzero `size`, a count of 0 with Ok means the peer's orderly end.
size_t PosixSockets::receive(SocketId socket, uint8_t* out, size_t size, bool peek, SocketResult& result) {
  Entry* entry = find(socket);
  if (entry == nullptr || entry->state != State::Connected) {
    result = SocketResult::Failed;
    return 0;
  }
  if (entry->buffered() < size) fill(*entry);
  const size_t count = std::min(size, entry->buffered());
  if (count == 0) {
    if (entry->ended && entry->error != 0) result = SocketResult::Failed;
    else result = entry->ended ? SocketResult::Ok : SocketResult::WouldBlock;
    return 0;
  }
  std::memcpy(out, entry->in.data() + entry->inStart, count);
  if (!peek) {
    entry->inStart += count;
    entry->consumed = true;
  }
  result = SocketResult::Ok;
  return count;
}

// Drops unread input, writes what it can and shuts down the sending side once `out` is empty.
// `collect` carries a connection on from there.
void PosixSockets::closeGracefully(SocketId socket, bool notify) {
  Entry* entry = find(socket);
  if (entry == nullptr) return;
  if (entry->state == State::Closing || entry->state == State::Closed) {
    // Closed again by an owner that goes away: no notice any more.
    if (!notify) entry->notify = false;
    // Only the notice was still owed; a Close already queued will find no entry in `deliver`.
    if (entry->state == State::Closed && !entry->notify) entries_.erase(socket);
    return;
  }
  const bool stream = entry->state == State::Connected;
  entry->state = State::Closing;
  entry->notify = notify && entry->listener != nullptr;
  entry->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGracefulCloseMs);
  entry->in.clear();
  entry->inStart = 0;
  if (!stream) {
    // Nothing to say goodbye to: a listening or never-connected socket closes now.
    entry->ended = true;
    entry->out.clear();
  }
  flushOut(*entry);
  if (entry->out.empty() && entry->fd >= 0 && stream) {
    ::shutdown(entry->fd, SHUT_WR);
    entry->sendShut = true;
  }
  // Has to stay the last step, because `finishClose` may erase the entry.
  if (entry->ended && entry->out.empty()) finishClose(socket, *entry);
}

void PosixSockets::finishClose(SocketId id, Entry& entry) {
  if (entry.fd >= 0) {
    ::shutdown(entry.fd, SHUT_RDWR);
    ::close(entry.fd);
  }
  // Keeps later passes and the destructor from touching a descriptor number the system may have
  // given out again.
  entry.fd = -1;
  if (entry.notify) {
    entry.state = State::Closed;  // kept until its Close event is delivered
    return;
  }
  entries_.erase(id);
}

// Packs the event bit into the low eight bits of `y` and the error above them: error 104 adds 104
// << 8 = 26624. `deliver` takes them apart again.
void PosixSockets::postEvent(const std::function<void(const Event&)>& post, SocketId id, Entry& entry, uint32_t bit,
                             int error) {
  entry.posted[bitIndex(bit)] = true;
  Event event;
  event.type = EventType::Socket;
  event.code = entry.message;
  event.x = id;
  event.y = static_cast<int32_t>(bit | static_cast<uint32_t>(error) << 8);
  post(event);
}

// The first pass brings the entries up to date from poll(), and the second posts from their new
// state; a socket gets at most one event per call. `post` runs while `entries_` is being walked,
// so it must not erase entries.
void PosixSockets::collect(const std::function<void(const Event&)>& post) {
  if (entries_.empty()) return;
  std::vector<pollfd> fds;
  std::vector<SocketId> ids;
  fds.reserve(entries_.size());
  ids.reserve(entries_.size());
  for (auto& [id, entry] : entries_) {
    if (entry.fd < 0) continue;
    const short events = pollEvents(entry, false);
    // A closing socket stays in the list even with nothing to poll for, since its deadline is
    // checked below.
    if (events == 0 && entry.state != State::Closing) continue;
    fds.push_back(pollfd{entry.fd, events, 0});
    ids.push_back(id);
  }
  if (!fds.empty()) ::poll(fds.data(), fds.size(), 0);
  const auto now = std::chrono::steady_clock::now();
  for (size_t i = 0; i < fds.size(); ++i) {
    Entry* entry = find(ids[i]);
    if (entry == nullptr) continue;
    const short got = fds[i].revents;
    const SocketId id = ids[i];
    switch (entry->state) {
      case State::Listening:
        if ((got & POLLIN) != 0 && (entry->wanted & kSocketAccept) != 0 && !entry->posted[bitIndex(kSocketAccept)]) {
          postEvent(post, id, *entry, kSocketAccept, 0);
        }
        break;
      case State::Connecting:
        // A failed attempt also wakes poll(), so SO_ERROR tells failure from success. An outcome
        // already stored by `connect` is left alone.
        if ((got & (POLLOUT | POLLERR | POLLHUP)) != 0 && entry->connectError < 0) {
          int error = 0;
          socklen_t length = sizeof error;
          getsockopt(entry->fd, SOL_SOCKET, SO_ERROR, &error, &length);
          entry->connectError = error;
        }
        break;
      case State::Connected:
        if ((got & (POLLIN | POLLERR | kPeerEnded)) != 0) fill(*entry);
        // Covers a failure `fill` did not meet, as when the input buffer is full. A code of 0 is
        // replaced because it would read as an orderly end.
        if ((got & POLLERR) != 0 && !entry->ended) {
          int error = 0;
          socklen_t length = sizeof error;
          getsockopt(entry->fd, SOL_SOCKET, SO_ERROR, &error, &length);
          entry->ended = true;
          entry->error = error != 0 ? error : ECONNRESET;
        }
        if ((got & POLLOUT) != 0) flushOut(*entry);
        break;
      case State::Closing:
        // Read and discard until the peer ends or time is up.
        for (int round = 0; round < kDiscardRounds && !entry->ended; ++round) {
          // Closing a TCP socket with unread input makes Linux send a reset, which can cost the
          // peer data it has not read yet. One look discards at most 16 buffers of 64 KiB, 1 MiB
          // in all, so a fast sender cannot hold up the pump.
          entry->in.clear();
          entry->inStart = 0;
          fill(*entry);
          if (!entry->newBytes) break;
          entry->newBytes = false;
        }
        entry->in.clear();
        entry->inStart = 0;
        if ((got & (POLLERR | POLLHUP)) != 0) entry->ended = true;
        if ((got & POLLOUT) != 0 || entry->ended) flushOut(*entry);
        if (entry->out.empty() && !entry->sendShut) {
          ::shutdown(entry->fd, SHUT_WR);
          entry->sendShut = true;
        }
        // The deadline covers a peer that never ends or never reads; output still unsent is then
        // dropped.
        if ((entry->ended && entry->out.empty()) || now >= entry->deadline) finishClose(id, *entry);
        break;
      default:
        break;
    }
  }
  // Events, in a second pass so that every socket was looked at first.
  for (auto& [id, entry] : entries_) {
    if (entry.state == State::Closed) {
      if (entry.notify && !entry.posted[bitIndex(kSocketClose)]) postEvent(post, id, entry, kSocketClose, 0);
      continue;
    }
    if (entry.state == State::Connecting && entry.connectError >= 0) {
      const int error = entry.connectError;
      entry.connectError = -1;
      // A failed attempt goes back to Fresh, so `connect` can be called again on the same socket.
      entry.state = error == 0 ? State::Connected : State::Fresh;
      if (error == 0) entry.writeArmed = true;
      if ((entry.wanted & kSocketConnect) != 0) postEvent(post, id, entry, kSocketConnect, error);
      continue;
    }
    if (entry.state != State::Connected) continue;
    bool* posted = entry.posted;
    const bool readWaiting = posted[bitIndex(kSocketRead)];
    // A Read needs fresh bytes or a handler that took some last time. If 10 bytes arrive and the
    // handler takes 4, another Read follows for the other 6; if it takes none, the socket stays
    // quiet until more arrive, which avoids an endless stream of events.
    if ((entry.wanted & kSocketRead) != 0 && !readWaiting && entry.buffered() > 0 &&
        (entry.newBytes || entry.consumed)) {
      entry.newBytes = false;
      postEvent(post, id, entry, kSocketRead, 0);
      continue;
    }
    if (entry.writeArmed && entry.out.empty() && (entry.wanted & kSocketWrite) != 0 && !entry.ended) {
      entry.writeArmed = false;
      postEvent(post, id, entry, kSocketWrite, 0);
    }
    // The end is told once the last bytes were offered and not taken.
    const bool drained = entry.buffered() == 0 || (!entry.newBytes && !entry.consumed);
    // A Read still in the queue goes first, so the listener gets its chance at the data before the
    // end.
    if (entry.ended && !entry.closeReported && !readWaiting && drained && (entry.wanted & kSocketClose) != 0) {
      entry.closeReported = true;
      postEvent(post, id, entry, kSocketClose, entry.error);
    }
  }
}

short PosixSockets::pollEvents(const Entry& entry, bool watching) {
  switch (entry.state) {
    case State::Listening: return POLLIN;
    case State::Connecting: return POLLOUT;
    case State::Connected:
    case State::Closing: {
      // The watcher leaves out what collect acts on without the system: a
      // full input buffer reads nothing more, an armed Write needs no poll.
      const bool room = !watching || entry.state == State::Closing || hasRoom(entry);
      // An ended socket stays readable for good, so asking for POLLIN would wake the watcher
      // without pause.
      short events = !entry.ended && room ? POLLIN : 0;
      if (!entry.out.empty() || (!watching && entry.writeArmed)) events |= POLLOUT;
      return events;
    }
    default: return 0;
  }
}

bool PosixSockets::hasRoom(const Entry& entry) {
  // As fill makes room: a used-up buffer starts again, half a used one moves down.
  return entry.inStart == entry.in.size() || entry.inStart >= kInputBuffer / 2 || entry.in.size() < kInputBuffer;
}

// The watcher gets a snapshot: sockets opened or changed later count only from the next call.
bool PosixSockets::watch(std::function<void()> wake) {
  std::vector<pollfd> fds;
  for (auto& [id, entry] : entries_) {
    const short events = entry.fd < 0 ? 0 : pollEvents(entry, true);
    if (events != 0) fds.push_back(pollfd{entry.fd, events, 0});
  }
  return watcher_.start(std::move(fds), std::move(wake));
}

// The event may be stale by now: its socket can be gone, closing or no longer interested, so the
// state is checked afresh.
void PosixSockets::deliver(const Event& event) {
  const SocketId id = event.x;
  Entry* entry = find(id);
  if (entry == nullptr) return;
  const uint32_t bit = socketEventBits(event);
  entry->posted[bitIndex(bit)] = false;
  SocketListener* listener = entry->listener;
  const uint32_t message = entry->message;
  if (entry->state == State::Closed) {
    // The notice of a graceful close asked for by its owner.
    entries_.erase(id);
    if (listener != nullptr && bit == kSocketClose) listener->onSocketEvent(message, id, bit, 0);
    return;
  }
  if (entry->state == State::Closing || listener == nullptr || (entry->wanted & bit) == 0) return;
  // Reset before the handler runs, so that a `receive` inside it can set the flag again. The
  // handler comes last because it may close the socket and leave `entry` dangling.
  if (bit == kSocketRead) entry->consumed = false;
  listener->onSocketEvent(message, id, bit, socketEventError(event));
}

}  // namespace vantor::platform
