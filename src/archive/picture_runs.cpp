#include "archive/picture_runs.h"

#include <algorithm>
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

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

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
  void fill(uint8_t value, size_t count) {
    count = std::min(count, room());
    if (count == 0) return;
    std::memset(out_.data() + at_, value, count);
    at_ += count;
  }
  void fillPair(uint8_t a, uint8_t b, size_t pairs) {
    for (size_t k = 0; k < pairs && !full(); ++k) {
      put(a);
      put(b);
    }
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
  void fill(uint16_t pixel, size_t count) {
    count = std::min(count, room());
    uint8_t* out = out_.data() + 2 * at_;
    for (size_t k = 0; k < count; ++k) {
      out[2 * k] = static_cast<uint8_t>(pixel);
      out[2 * k + 1] = static_cast<uint8_t>(pixel >> 8);
    }
    at_ += count;
  }
  // a, b, a, b, …: `pairs` of them, cut at the end (also between a and b).
  void fillPair(uint16_t a, uint16_t b, size_t pairs) {
    const size_t count = std::min(2 * pairs, room());
    uint8_t* out = out_.data() + 2 * at_;
    for (size_t k = 0; k < count; ++k) {
      const uint16_t pixel = k % 2 == 0 ? a : b;
      out[2 * k] = static_cast<uint8_t>(pixel);
      out[2 * k + 1] = static_cast<uint8_t>(pixel >> 8);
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
      // Byte by byte, forwards: the bytes just written are copied again.
      for (size_t k = 0; k < 2 * count; ++k) out[k] = from[k];
    }
    at_ += count;
  }

 private:
  std::span<uint8_t> out_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

RunResult decodeRun8(std::span<const uint8_t> in, std::span<uint8_t> out, size_t width) {
  Input input(in);
  ByteOutput output(out);
  RunResult result;
  uint8_t c, n, a, b;
  while (!output.full() && input.take(c)) {
    if (c < 0xF8) {
      output.put(c);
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
  uint8_t c, n, l, h, l2, h2, t, d;
  while (!output.full() && input.take(c)) {
    if (c < 0xF8) {
      if (!input.take(h)) break;
      output.put(static_cast<uint16_t>(c | h << 8));
      continue;
    }
    switch (c) {
      case 0xF8:
        if (!input.take(l, h)) break;
        output.put(static_cast<uint16_t>(l | h << 8));
        continue;
      case 0xF9: {
        if (!input.take(n, t)) break;
        bool cut = false;
        for (size_t k = 0; k <= n; ++k) {
          if (!input.take(d)) {
            cut = true;
            break;
          }
          output.put(pixelFromSharedBits(t, d));
        }
        if (cut) break;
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
