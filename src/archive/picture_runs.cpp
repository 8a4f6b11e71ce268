#include "archive/picture_runs.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vantor::archive {
namespace {

// Reads the coded input; past its end every read fails.
class Input {
 public:
  explicit Input(std::span<const uint8_t> in) : in_(in) {}
  bool more() const { return at_ < in_.size(); }
  bool take(uint8_t& value) {
    if (at_ >= in_.size()) return false;
    value = in_[at_++];
    return true;
  }
  bool take(uint8_t& a, uint8_t& b) { return take(a) && take(b); }
  // The bytes not read yet, and a skip over those a caller consumed.
  std::span<const uint8_t> rest() const { return in_.subspan(at_); }
  void skip(size_t count) { at_ += count; }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

// Writes `count` bytes at `out`, each the byte `period` bytes before it
// (bytes just written are copied again), as a byte-by-byte copy forwards
// would: in copies that double in length, each a whole number of periods.
// The `period` bytes before `out` must be in the same buffer.
void repeatBack(uint8_t* out, size_t period, size_t count) {
  if (period == 0) return;  // every byte its own source: it stays as it is
  size_t done = 0;
  size_t span = period;
  while (done < count) {
    const size_t chunk = std::min(span, count - done);
    std::memcpy(out + done, out + done - span, chunk);
    done += chunk;
    span *= 2;
  }
}

// Byte output with fills and back copies that stay inside the buffer.
class ByteOutput {
 public:
  explicit ByteOutput(std::span<uint8_t> out) : out_(out) {}
  size_t position() const { return at_; }
  bool full() const { return at_ >= out_.size(); }
  size_t room() const { return out_.size() - at_; }

  void put(uint8_t value) {
    if (at_ < out_.size()) out_[at_++] = value;
  }
  // `count` bytes as they are; the caller keeps count within room().
  void copy(const uint8_t* from, size_t count) {
    if (count == 0) return;
    std::memcpy(out_.data() + at_, from, count);
    at_ += count;
  }
  void fill(uint8_t value, size_t count) {
    count = std::min(count, room());
    if (count == 0) return;
    std::memset(out_.data() + at_, value, count);
    at_ += count;
  }
  // a, b, a, b, …: `pairs` of them, cut at the end (also between a and b).
  void fillPair(uint8_t a, uint8_t b, size_t pairs) {
    const size_t count = std::min(2 * pairs, room());
    if (count == 0) return;
    uint8_t* out = out_.data() + at_;
    out[0] = a;
    if (count > 1) out[1] = b;
    if (count > 2) repeatBack(out + 2, 2, count - 2);
    at_ += count;
  }
  // Copies `count` bytes from `distance` bytes back; bytes before the start
  // come out as 0. With `invert` each byte is flipped.
  void copyBack(size_t distance, size_t count, bool invert = false) {
    count = std::min(count, room());
    uint8_t flip = invert ? 0xFF : 0x00;
    while (count > 0 && at_ < distance) {
      out_[at_++] = flip;
      --count;
    }
    if (count == 0) return;
    if (distance >= count && !invert) {
      std::memcpy(out_.data() + at_, out_.data() + at_ - distance, count);
      at_ += count;
      return;
    }
    if (!invert) {
      repeatBack(out_.data() + at_, distance, count);
      at_ += count;
      return;
    }
    for (; count > 0; --count, ++at_) out_[at_] = static_cast<uint8_t>(out_[at_ - distance] ^ flip);
  }
  // Copies from `distance` bytes ahead (output not yet produced: whatever
  // the buffer holds there, 0 past its end).
  void copyAhead(size_t distance, size_t count, bool invert) {
    count = std::min(count, room());
    uint8_t flip = invert ? 0xFF : 0x00;
    for (; count > 0; --count, ++at_) {
      size_t from = at_ + distance;
      out_[at_] = static_cast<uint8_t>((from < out_.size() ? out_[from] : 0) ^ flip);
    }
  }

 private:
  std::span<uint8_t> out_;
  size_t at_ = 0;
};

// 16-bit pixel output over little-endian byte pairs.
class PixelOutput {
 public:
  explicit PixelOutput(std::span<uint8_t> out) : out_(out), size_(out.size() / 2) {}
  size_t position() const { return at_; }
  bool full() const { return at_ >= size_; }
  void put(uint16_t pixel) {
    if (at_ >= size_) return;
    out_[2 * at_] = static_cast<uint8_t>(pixel);
    out_[2 * at_ + 1] = static_cast<uint8_t>(pixel >> 8);
    ++at_;
  }
  size_t room() const { return size_ - at_; }
  // `count` pixels stored as little-endian pairs already; the caller keeps
  // count within room().
  void copyPairs(const uint8_t* from, size_t count) {
    if (count == 0) return;
    std::memcpy(out_.data() + 2 * at_, from, 2 * count);
    at_ += count;
  }
  // The pixels of code 0xF9: the shared top bits with each byte of `own`,
  // cut at the end of the output.
  void putShared(uint8_t shared, std::span<const uint8_t> own) {
    const size_t count = std::min(own.size(), room());
    uint8_t* out = out_.data() + 2 * at_;
    const uint8_t* from = own.data();
    size_t k = 0;
    // Four pixels at a time, put together in a register.
    for (; k + 4 <= count; k += 4) {
      uint8_t bytes[4];
      std::memcpy(bytes, from + k, sizeof bytes);
      uint8_t pixels[8];
      for (size_t j = 0; j < 4; ++j) {
        const uint16_t pixel = pixelFromSharedBits(shared, bytes[j]);
        pixels[2 * j] = static_cast<uint8_t>(pixel);
        pixels[2 * j + 1] = static_cast<uint8_t>(pixel >> 8);
      }
      std::memcpy(out + 2 * k, pixels, sizeof pixels);
    }
    for (; k < count; ++k) {
      const uint16_t pixel = pixelFromSharedBits(shared, from[k]);
      out[2 * k] = static_cast<uint8_t>(pixel);
      out[2 * k + 1] = static_cast<uint8_t>(pixel >> 8);
    }
    at_ += count;
  }
  void fill(uint16_t pixel, size_t count) {
    count = std::min(count, room());
    if (count == 0) return;
    uint8_t* out = out_.data() + 2 * at_;
    out[0] = static_cast<uint8_t>(pixel);
    out[1] = static_cast<uint8_t>(pixel >> 8);
    repeatBack(out + 2, 2, 2 * count - 2);
    at_ += count;
  }
  // a, b, a, b, …: `pairs` of them, cut at the end (also between a and b).
  void fillPair(uint16_t a, uint16_t b, size_t pairs) {
    const size_t count = std::min(2 * pairs, room());
    if (count == 0) return;
    uint8_t* out = out_.data() + 2 * at_;
    out[0] = static_cast<uint8_t>(a);
    out[1] = static_cast<uint8_t>(a >> 8);
    if (count > 1) {
      out[2] = static_cast<uint8_t>(b);
      out[3] = static_cast<uint8_t>(b >> 8);
      repeatBack(out + 4, 4, 2 * count - 4);
    }
    at_ += count;
  }
  uint16_t at(size_t index) const {
    return static_cast<uint16_t>(out_[2 * index] | out_[2 * index + 1] << 8);
  }
  // One pixel from `back` pixels back (0 before the start).
  void copyOne(size_t back) { put(at_ >= back ? at(at_ - back) : 0); }
  // A pixel from one position ahead of `back` (position - back + 1).
  void copyOneDiagonal(size_t back) { put(at_ + 1 >= back && at_ + 1 - back < at_ ? at(at_ + 1 - back) : 0); }
  // `count` pixels, each the one `distance` pixels back (0 before the
  // start): a run shorter than its distance repeats what it copies.
  void copyBack(size_t distance, size_t count) {
    count = std::min(count, room());
    const size_t before = std::min(count, at_ < distance ? distance - at_ : size_t{0});
    fill(0, before);
    count -= before;
    if (count == 0) return;
    uint8_t* out = out_.data() + 2 * at_;
    const uint8_t* from = out - 2 * distance;
    if (distance >= count) {
      std::memcpy(out, from, 2 * count);
    } else {
      // As byte by byte, forwards: the bytes just written are copied again.
      repeatBack(out, 2 * distance, 2 * count);
    }
    at_ += count;
  }

 private:
  std::span<uint8_t> out_;
  size_t size_;
  size_t at_ = 0;
};

// How many of the first `limit` bytes, taken every `step` (1 or 2) bytes,
// are below the first code byte 0xF8 before one is not: the literals of a
// run, tested eight input bytes at a time.
size_t literalsBefore(const uint8_t* in, size_t limit, size_t step) {
  // The bytes tested in a word of eight, their lowest bits, and the top bit
  // of each lane (a byte, or a pair of bytes whose first is tested).
  constexpr uint64_t kFirstOfPairs =
      std::endian::native == std::endian::little ? 0x00F800F800F800F8ULL : 0xF800F800F800F800ULL;
  const uint64_t codeBits = step == 1 ? 0xF8F8F8F8F8F8F8F8ULL : kFirstOfPairs;
  const uint64_t ones = step == 1 ? 0x0101010101010101ULL : 0x0001000100010001ULL;
  const uint64_t tops = step == 1 ? 0x8080808080808080ULL : 0x8000800080008000ULL;
  const size_t perWord = 8 / step;
  size_t count = 0;
  for (; count + perWord <= limit; count += perWord) {
    uint64_t word;
    std::memcpy(&word, in + count * step, sizeof word);
    // A lane of `lane` is 0 exactly where its tested byte is 0xF8 or above.
    const uint64_t lane = (word & codeBits) ^ codeBits;
    if (((lane - ones) & ~lane & tops) != 0) break;
  }
  while (count < limit && in[count * step] < 0xF8) ++count;
  return count;
}

}  // namespace

RunResult decodeRun8(std::span<const uint8_t> in, std::span<uint8_t> out, size_t width) {
  Input input(in);
  ByteOutput output(out);
  RunResult result;
  uint8_t c, n, a, b;
  while (!output.full() && input.take(c)) {
    if (c < 0xF8) {
      output.put(c);
      // The literals after it, up to the next code, in one copy.
      const auto rest = input.rest();
      const size_t run = literalsBefore(rest.data(), std::min(rest.size(), output.room()), 1);
      output.copy(rest.data(), run);
      input.skip(run);
      continue;
    }
    switch (c) {
      case 0xF8:
        if (!input.take(a)) break;
        output.put(a);
        continue;
      case 0xF9:
      case 0xFA:
      case 0xFB:
        result.skipCodes = true;
        continue;
      case 0xFC:
        if (!input.take(n) || !input.take(a, b)) break;
        output.fillPair(a, b, size_t{n} + 3);
        continue;
      case 0xFD:
        if (!input.take(n, a)) break;
        output.fill(a, size_t{n} + 4);
        continue;
      case 0xFE:
        if (!input.take(n)) break;
        output.copyBack(2 * width, size_t{n} + 3);
        continue;
      default:  // 0xFF
        if (!input.take(n)) break;
        output.copyBack(width, size_t{n} + 3);
        continue;
    }
    break;  // a code cut off by the end of the input
  }
  result.produced = output.position();
  return result;
}

RunResult decodeRun16(std::span<const uint8_t> in, std::span<uint8_t> out, size_t width) {
  Input input(in);
  PixelOutput output(out);
  uint8_t c, n, l, h, l2, h2, t;
  while (!output.full() && input.take(c)) {
    if (c < 0xF8) {
      if (!input.take(h)) break;
      output.put(static_cast<uint16_t>(c | h << 8));
      // The literal pixels after it, up to the next code, in one copy: they
      // are stored as the output holds them.
      const auto rest = input.rest();
      const size_t run = literalsBefore(rest.data(), std::min(rest.size() / 2, output.room()), 2);
      output.copyPairs(rest.data(), run);
      input.skip(2 * run);
      continue;
    }
    switch (c) {
      case 0xF8:
        if (!input.take(l, h)) break;
        output.put(static_cast<uint16_t>(l | h << 8));
        continue;
      case 0xF9: {
        if (!input.take(n, t)) break;
        // n + 1 bytes, each a pixel; the end of the input cuts the run and
        // ends the decode.
        const auto own = input.rest().first(std::min<size_t>(size_t{n} + 1, input.rest().size()));
        output.putShared(t, own);
        input.skip(own.size());
        if (own.size() <= n) break;
        continue;
      }
      case 0xFA:
        output.copyOneDiagonal(width);
        continue;
      case 0xFB:
        output.copyOne(width + 1);
        continue;
      case 0xFC:
        if (!input.take(n) || !input.take(l, h) || !input.take(l2, h2)) break;
        output.fillPair(static_cast<uint16_t>(l | h << 8), static_cast<uint16_t>(l2 | h2 << 8), size_t{n} + 2);
        continue;
      case 0xFD:
        if (!input.take(n) || !input.take(l, h)) break;
        output.fill(static_cast<uint16_t>(l | h << 8), size_t{n} + 3);
        continue;
      case 0xFE:
        if (!input.take(n)) break;
        output.copyBack(2 * width, size_t{n} + 2);
        continue;
      default:  // 0xFF
        if (!input.take(n)) break;
        output.copyBack(width, size_t{n} + 2);
        continue;
    }
    break;
  }
  return {output.position(), false};
}

RunResult decodePlanes(std::span<const uint8_t> in, std::span<uint8_t> out, size_t columns, size_t height) {
  Input input(in);
  ByteOutput output(out);
  bool invert = false;
  uint8_t c, n, a, b;
  for (size_t column = 0; column < columns; ++column) {
    for (size_t plane = 0; plane < 4; ++plane) {
      int64_t left = static_cast<int64_t>(height);
      while (left > 0 && !output.full()) {
        if (!input.take(c)) return {output.position(), false};
        size_t before = output.position();
        bool ok = true;
        switch (c) {
          case 0:
            ok = input.take(n);
            if (ok) output.copyBack(4 * height, size_t{n} + 1);
            break;
          case 1:
            ok = input.take(n, a);
            if (ok) output.fill(a, size_t{n} + 1);
            break;
          case 2:
            ok = input.take(n) && input.take(a, b);
            if (ok) output.fillPair(a, b, size_t{n} + 1);
            break;
          case 3:
          case 4:
          case 5: {
            ok = input.take(n);
            if (!ok) break;
            size_t source = c - 3u;
            if (source <= plane) {
              output.copyBack((plane - source) * height, size_t{n} + 1, invert);
            } else {
              output.copyAhead((source - plane) * height, size_t{n} + 1, invert);
            }
            invert = false;
            break;
          }
          case 6:
            invert = true;
            break;
          case 7:
            ok = input.take(a);
            if (ok) output.put(a);
            break;
          default:
            output.put(c);
            break;
        }
        if (!ok) return {output.position(), false};
        left -= static_cast<int64_t>(output.position() - before);
        // A code that produced nothing while the output is full ends the loop.
      }
    }
  }
  return {output.position(), false};
}

}  // namespace vantor::archive
