#include "sound/midi_song.h"

#include <algorithm>
#include <cstring>

#include "platform/midi_out.h"

namespace vantor::sound {
namespace {

constexpr size_t kHeaderSize = 22;  // "MThd", 6, format, tracks, division, "MTrk", length

uint32_t bigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
uint16_t bigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Reads the track data; every read says false when the data ends first.
class TrackReader {
 public:
  TrackReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool atEnd() const { return pos_ >= size_; }
  bool byte(uint8_t& out) {
    if (pos_ >= size_) return false;
    out = data_[pos_++];
    return true;
  }
  // A variable-length quantity of at most four bytes (28 bits).
  bool quantity(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!byte(b)) return false;
      out = out << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;  // a fifth byte would follow: not a quantity
  }
  bool bytes(size_t n, const uint8_t*& out) {
    if (n > size_ - pos_) return false;
    out = data_ + pos_;
    pos_ += n;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class EventWriter {
 public:
  explicit EventWriter(std::vector<uint8_t>& out) : out_(out) {}

  // Time handed on from events that are not sent.
  void carry(uint32_t delta) { pending_ += delta; }

  void shortMessage(uint32_t delta, uint32_t message) { event(delta, platform::kMidiShortEvent | message, {}); }
  void tempo(uint32_t delta, uint32_t microseconds) {
    event(delta, platform::kMidiTempoEvent | (microseconds & 0xFFFFFF), {});
  }
  void longMessage(uint32_t delta, std::span<const uint8_t> head, std::span<const uint8_t> body) {
    const size_t length = head.size() + body.size();
    event(delta, platform::kMidiLongEvent | static_cast<uint32_t>(length), head, body);
  }
  // The rest before the end of the track, when there is one.
  void rest(uint32_t delta) {
    carry(delta);
    if (pending_ > 0) event(0, platform::kMidiNopEvent, {});
  }

 private:
  void event(uint32_t delta, uint32_t word, std::span<const uint8_t> head, std::span<const uint8_t> body = {}) {
    uint64_t total = pending_ + delta;
    // A delta word holds 32 bits: longer gaps become no-op events first.
    while (total > UINT32_MAX) {
      header(UINT32_MAX, platform::kMidiNopEvent);
      total -= UINT32_MAX;
    }
    pending_ = 0;
    header(static_cast<uint32_t>(total), word);
    out_.insert(out_.end(), head.begin(), head.end());
    out_.insert(out_.end(), body.begin(), body.end());
    out_.resize((out_.size() + 3) & ~static_cast<size_t>(3), 0);
  }
  void header(uint32_t delta, uint32_t word) {
    word32(delta);
    word32(0);  // stream identifier
    word32(word);
  }
  void word32(uint32_t w) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }

  std::vector<uint8_t>& out_;
  uint64_t pending_ = 0;
};

// Data bytes that follow a system-common or real-time status byte.
size_t systemDataBytes(uint8_t status) {
  switch (status) {
    case 0xF1: case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
  }
}

// Converts events until the end-of-track event or the end of the data;
// an event cut by the end of the data is left out.
void convertTrack(TrackReader& track, EventWriter& out) {
  uint8_t runningStatus = 0;
  uint32_t delta = 0;
  while (track.quantity(delta)) {
    uint8_t status;
    if (!track.byte(status)) return;
    uint8_t first = 0;
    bool haveFirst = false;
    if (status < 0x80) {
      if (runningStatus == 0) return;  // data with no status to go on with
      first = status;
      haveFirst = true;
      status = runningStatus;
    }
    if (status == 0xF0 || status == 0xF7) {
      uint32_t length;
      const uint8_t* body;
      if (!track.quantity(length) || !track.bytes(length, body)) return;
      if (length >= 0xFFFFFF) return;  // longer than a long event can say
      const std::span<const uint8_t> bytes(body, length);
      if (status == 0xF0) {
        const uint8_t head[1] = {0xF0};
        if (length + 1 == sizeof kGmSystemOn && std::memcmp(body, kGmSystemOn + 1, length) == 0) {
          out.carry(delta);  // the player sends its own before the song
        } else {
          out.longMessage(delta, head, bytes);
        }
      } else if (length > 0) {
        out.longMessage(delta, {}, bytes);  // an escape: the bytes as they are
      } else {
        out.carry(delta);
      }
    } else if (status == 0xFF) {
      uint8_t type;
      uint32_t length;
      const uint8_t* data;
      if (!track.byte(type) || !track.quantity(length) || !track.bytes(length, data)) return;
      if (type == 0x2F) {
        out.rest(delta);
        return;
      }
      if (type == 0x51 && length >= 3) {
        out.tempo(delta, static_cast<uint32_t>(data[0]) << 16 | static_cast<uint32_t>(data[1]) << 8 | data[2]);
      } else {
        out.carry(delta);
      }
    } else if (status >= 0xF1) {
      const uint8_t* skipped;
      if (!track.bytes(systemDataBytes(status), skipped)) return;
      out.carry(delta);
    } else {
      const bool twoBytes = (status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0;
      if (!haveFirst && !track.byte(first)) return;
      uint8_t second = 0;
      if (twoBytes && !track.byte(second)) return;
      out.shortMessage(delta, static_cast<uint32_t>(status) | static_cast<uint32_t>(first) << 8 |
                                  static_cast<uint32_t>(second) << 16);
      runningStatus = status;
    }
  }
}

// Walks the events to cut them into blocks on event boundaries.
size_t eventSize(const std::vector<uint8_t>& events, size_t at) {
  const uint32_t word = static_cast<uint32_t>(events[at + 8]) | static_cast<uint32_t>(events[at + 9]) << 8 |
                        static_cast<uint32_t>(events[at + 10]) << 16 | static_cast<uint32_t>(events[at + 11]) << 24;
  size_t size = 12;
  if ((word & platform::kMidiLongEvent) != 0) size += ((word & 0xFFFFFF) + 3) & ~static_cast<size_t>(3);
  return size;
}

}  // namespace

std::optional<MidiSong> convertMidiSong(std::span<const uint8_t> file, MidiSongError* error) {
  auto fail = [error](MidiSongError why) -> std::optional<MidiSong> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  const uint8_t* p = file.data();
  if (file.size() < kHeaderSize || std::memcmp(p, "MThd", 4) != 0 || bigEndian32(p + 4) != 6 ||
      bigEndian16(p + 8) != 0 || bigEndian16(p + 10) != 1 || std::memcmp(p + 14, "MTrk", 4) != 0) {
    return fail(MidiSongError::NotFormat0);
  }
  MidiSong song;
  song.division = bigEndian16(p + 12);
  const size_t trackSize = std::min<size_t>(bigEndian32(p + 18), file.size() - kHeaderSize);
  song.events.reserve(trackSize * 4);
  TrackReader track(p + kHeaderSize, trackSize);
  EventWriter writer(song.events);
  convertTrack(track, writer);
  if (song.events.empty()) return fail(MidiSongError::NoEvents);

  size_t start = 0;
  for (size_t at = 0; at < song.events.size();) {
    at += eventSize(song.events, at);
    if (at - start > kMidiBlockThreshold || at == song.events.size()) {
      song.blocks.push_back(MidiBlock{start, at - start});
      start = at;
    }
  }
  if (song.blocks.size() > kMidiMaxBlocks) return fail(MidiSongError::TooManyBlocks);
  song.events.shrink_to_fit();
  return song;
}

}  // namespace vantor::sound
