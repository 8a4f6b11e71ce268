/*
 * Builds whole picture files in memory: PM with 8-bit or 16-bit pixels, planar 16-colour, and
 * uncompressed bitmap. Each write function first checks its buffer lengths against the stated
 * sizes and returns an empty vector on a mismatch, then fills a zeroed header at fixed offsets and
 * adds the pixel data. The run coders are greedy: at each position they measure the possible runs,
 * let consider keep the one that saves the most bytes, and emit it, or a single literal when no
 * run is shorter than plain literals. No state is kept between calls.
 */
#include "archive/picture_writer.h"

#include <algorithm>

#include "archive/little_endian.h"
#include "archive/picture_format.h"
#include "archive/picture_runs.h"

namespace vantor::archive {
namespace {

// Overwrites two bytes that must already exist in `out`; the vector is not grown. Bits of `value`
// above the low 16 are dropped.
void putU16(std::vector<uint8_t>& out, size_t at, uint32_t value) { writeU16(out.data() + at, static_cast<uint16_t>(value)); }

void putU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  putU16(out, at, value & 0xFFFF);
  putU16(out, at + 2, value >> 16);
}

// Length of the match of data[i..] with data[i - distance..], at most `limit`.
template <typename T>
size_t matchBack(std::span<const T> data, size_t i, size_t distance, size_t limit) {
  // A distance of 0, as from a width of 0, would match every unit with itself, and a position
  // nearer the start than `distance` has nothing to copy from.
  if (distance == 0 || i < distance) return 0;
  // The match may be longer than `distance` and so overlap itself: for A B A B A B at i = 2 with
  // distance 2 it is 4 long. Such a copy decodes correctly only when done one unit at a time from
  // the front.
  size_t length = 0;
  while (length < limit && i + length < data.size() && data[i + length] == data[i + length - distance]) ++length;
  return length;
}

// Number of equal units from data[i] on, data[i] itself included, at most `limit`.
template <typename T>
size_t repeatLength(std::span<const T> data, size_t i, size_t limit) {
  size_t length = 0;
  while (length < limit && i + length < data.size() && data[i + length] == data[i]) ++length;
  return length;
}

// Counts whole pairs, not units: 1 2 1 2 1 gives 2, and the odd fifth unit is left for the next
// code. Callers double the result to get the units covered.
template <typename T>
size_t pairRepeats(std::span<const T> data, size_t i, size_t limit) {
  if (i + 1 >= data.size()) return 0;
  size_t pairs = 0;
  while (pairs < limit && i + 2 * pairs + 1 < data.size() && data[i + 2 * pairs] == data[i] &&
         data[i + 2 * pairs + 1] == data[i + 1])
    ++pairs;
  return pairs;
}

// The best run found at a position: how much it covers and its code bytes.
struct Choice {
  // Starting at 0 means a code must be strictly shorter than the literals it replaces to be taken.
  long saving = 0;
  // Stays 0 until a code is taken; the coders test this to fall back to a literal.
  size_t covered = 0;
  std::vector<uint8_t> code;
};

// On equal savings the earlier candidate stays, so the order of the calls decides ties. Savings
// are signed because short runs can cost more than they save; a fill of 2 in encodePlanes gives
// -1, which is refused here.
void consider(Choice& best, long saving, size_t covered, std::initializer_list<uint8_t> code) {
  if (saving > best.saving) best = {saving, covered, std::vector<uint8_t>(code)};
}

// Header shared by both PM writers. The field at 36 stays 0 here; a writer sets it only when a
// palette or an alpha plane follows the pixels.
std::vector<uint8_t> pmHeader(int depth, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t mask) {
  std::vector<uint8_t> out(kPmHeaderSize, 0);
  out[0] = 'P';
  out[1] = 'M';
  out[6] = static_cast<uint8_t>(depth);
  putU16(out, 10, mask);
  // The casts keep the bit pattern, so a negative position is stored in two's complement.
  putU32(out, 16, static_cast<uint32_t>(x));
  putU32(out, 20, static_cast<uint32_t>(y));
  putU32(out, 24, static_cast<uint32_t>(width));
  putU32(out, 28, static_cast<uint32_t>(height));
  // Offset of the pixel data, which the writers append directly after the header.
  putU32(out, 32, kPmHeaderSize);
  return out;
}

// The signs are tested before the casts, which would turn a negative size into a huge one. A size
// of 0 with an empty buffer passes and gives a file without pixel data.
bool validSize(int32_t width, int32_t height, size_t have) {
  return width >= 0 && height >= 0 && static_cast<size_t>(width) * static_cast<size_t>(height) == have;
}

}  // namespace

// Savings here count each literal as one byte, so they are an estimate: bytes from 0xF8 up really
// take two.
std::vector<uint8_t> encodeRun8(std::span<const uint8_t> bytes, size_t width) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < bytes.size();) {
    Choice best;
    // The length byte holds fill - 4, so 259 is the longest run it can express (255). Ten bytes of
    // 0x20 become FD 06 20, three bytes for ten, a saving of 7.
    size_t fill = repeatLength(bytes, i, 259);
    if (fill >= 4) consider(best, static_cast<long>(fill) - 3, fill, {0xFD, static_cast<uint8_t>(fill - 4), bytes[i]});
    // A copy needs no value byte, so it beats a fill of the same length: ten matching bytes become
    // FF 07 and save 8.
    size_t above = matchBack(bytes, i, width, 258);
    if (above >= 3) consider(best, static_cast<long>(above) - 2, above, {0xFF, static_cast<uint8_t>(above - 3)});
    size_t twoAbove = matchBack(bytes, i, 2 * width, 258);
    if (twoAbove >= 3)
      consider(best, static_cast<long>(twoAbove) - 2, twoAbove, {0xFE, static_cast<uint8_t>(twoAbove - 3)});
    // Four code bytes stand for 2 * pairs bytes, so three pairs, the shortest allowed, save 2.
    size_t pairs = pairRepeats(bytes, i, 258);
    if (pairs >= 3)
      consider(best, 2 * static_cast<long>(pairs) - 4, 2 * pairs,
               {0xFC, static_cast<uint8_t>(pairs - 3), bytes[i], bytes[i + 1]});
    if (best.covered == 0) {
      // Values from 0xF8 up would be read as codes, so 0xF8 goes in front of them; 0xF8 itself
      // becomes F8 F8.
      if (bytes[i] >= 0xF8) out.push_back(0xF8);
      out.push_back(bytes[i]);
      ++i;
      continue;
    }
    out.insert(out.end(), best.code.begin(), best.code.end());
    i += best.covered;
  }
  return out;
}

// Works like encodeRun8, but lengths count pixels and a literal is taken as two bytes, which is
// why the minimum runs are shorter and the savings doubled.
std::vector<uint8_t> encodeRun16(std::span<const uint16_t> pixels, size_t width) {
  std::vector<uint8_t> out;
  auto lo = [](uint16_t p) { return static_cast<uint8_t>(p); };
  auto hi = [](uint16_t p) { return static_cast<uint8_t>(p >> 8); };
  for (size_t i = 0; i < pixels.size();) {
    Choice best;
    uint16_t p = pixels[i];
    // Four code bytes replace 2 * fill: three equal pixels save 2. The length byte holds fill - 3,
    // hence the limit of 258.
    size_t fill = repeatLength(pixels, i, 258);
    if (fill >= 3) consider(best, 2 * static_cast<long>(fill) - 4, fill, {0xFD, static_cast<uint8_t>(fill - 3), lo(p), hi(p)});
    size_t above = matchBack(pixels, i, width, 257);
    if (above >= 2) consider(best, 2 * static_cast<long>(above) - 2, above, {0xFF, static_cast<uint8_t>(above - 2)});
    size_t twoAbove = matchBack(pixels, i, 2 * width, 257);
    if (twoAbove >= 2)
      consider(best, 2 * static_cast<long>(twoAbove) - 2, twoAbove, {0xFE, static_cast<uint8_t>(twoAbove - 2)});
    // One code byte for the pixel above and to the right. With a width of 1 the index would be i
    // itself, a pixel not decoded yet, so that case is excluded. For the last pixel of a row the
    // source is the first pixel of that same row.
    if (width > 1 && i + 1 >= width && pixels[i + 1 - width] == p) consider(best, 1, 1, {0xFA});
    // The pixel above and to the left; in the first column this is the last pixel two rows up.
    if (i >= width + 1 && pixels[i - width - 1] == p) consider(best, 1, 1, {0xFB});
    size_t pairs = pairRepeats(pixels, i, 257);
    if (pairs >= 2)
      consider(best, 4 * static_cast<long>(pairs) - 6, 2 * pairs,
               {0xFC, static_cast<uint8_t>(pairs - 2), lo(p), hi(p), lo(pixels[i + 1]), hi(pixels[i + 1])});
    // Pixels sharing their top bits: three code bytes, then one a pixel.
    size_t shared = 0;
    uint8_t top = sharedBitsOf(p);
    while (shared < 256 && i + shared < pixels.size() && sharedBitsOf(pixels[i + shared]) == top) ++shared;
    // Three bytes plus one per pixel against two per pixel saves shared - 3, so four pixels are
    // the least that gain. The comparison stands outside consider because the code's length varies
    // and is only built once it has won.
    if (shared >= 4 && 2 * static_cast<long>(shared) - static_cast<long>(shared) - 3 > best.saving) {
      std::vector<uint8_t> code = {0xF9, static_cast<uint8_t>(shared - 1), top};
      for (size_t k = 0; k < shared; ++k) code.push_back(ownBitsOf(pixels[i + k]));
      best = {static_cast<long>(shared) - 3, shared, std::move(code)};
    }
    if (best.covered == 0) {
      // Only the low byte is tested because it comes first, where a code would stand; the high
      // byte needs no mark.
      if (lo(p) >= 0xF8) out.push_back(0xF8);
      out.push_back(lo(p));
      out.push_back(hi(p));
      ++i;
      continue;
    }
    out.insert(out.end(), best.code.begin(), best.code.end());
    i += best.covered;
  }
  return out;
}

// Each run stays inside one plane of one column, so a new plane always starts with a new code or
// literal.
std::vector<uint8_t> encodePlanes(std::span<const uint8_t> planes, size_t columns, size_t height) {
  std::vector<uint8_t> out;
  if (planes.size() != columns * 4 * height) return out;
  for (size_t column = 0; column < columns; ++column) {
    for (size_t plane = 0; plane < 4; ++plane) {
      size_t start = (column * 4 + plane) * height;
      for (size_t i = start; i < start + height;) {
        // The length byte holds count - 1, so a run covers at most 256 bytes, and no more than the
        // plane has left.
        size_t left = std::min<size_t>(start + height - i, 256);
        // Ends the view at this plane, so that no match can reach into the next one.
        std::span<const uint8_t> within = planes.first(start + height);
        Choice best;
        size_t fill = repeatLength(within, i, left);
        if (fill >= 2) consider(best, static_cast<long>(fill) - 3, fill, {1, static_cast<uint8_t>(fill - 1), planes[i]});
        // The same plane one column back lies 4 * height bytes earlier; in the first column
        // matchBack returns 0.
        size_t previous = matchBack(within, i, 4 * height, left);
        if (previous >= 1) consider(best, static_cast<long>(previous) - 2, previous, {0, static_cast<uint8_t>(previous - 1)});
        // Only planes already written for this column can be sources, so plane 0 has none. Plane 2
        // copying from plane 1 uses code 4.
        for (size_t source = 0; source < plane; ++source) {
          size_t same = matchBack(within, i, (plane - source) * height, left);
          if (same >= 1)
            consider(best, static_cast<long>(same) - 2, same,
                     {static_cast<uint8_t>(3 + source), static_cast<uint8_t>(same - 1)});
          size_t inverted = 0;
          size_t distance = (plane - source) * height;
          // The source index cannot fall below 0: the distance is at most plane * height, which
          // stays within the column.
          while (inverted < left && planes[i + inverted] == static_cast<uint8_t>(~planes[i + inverted - distance]))
            ++inverted;
          if (inverted >= 1)
            consider(best, static_cast<long>(inverted) - 3, inverted,
                     {6, static_cast<uint8_t>(3 + source), static_cast<uint8_t>(inverted - 1)});
        }
        if (best.covered == 0) {
          // Values 0 to 7 are kept for codes, so 7 marks such a byte as a literal.
          if (planes[i] < 8) out.push_back(7);
          out.push_back(planes[i]);
          ++i;
          continue;
        }
        out.insert(out.end(), best.code.begin(), best.code.end());
        i += best.covered;
      }
    }
  }
  return out;
}

std::vector<uint8_t> writePm8(const Pm8Picture& picture) {
  if (!validSize(picture.width, picture.height, picture.indices.size())) return {};
  std::vector<uint8_t> out = pmHeader(8, picture.x, picture.y, picture.width, picture.height, picture.paletteMask);
  std::vector<uint8_t> coded = encodeRun8(picture.indices, static_cast<size_t>(picture.width));
  out.insert(out.end(), coded.begin(), coded.end());
  if (picture.palette) {
    // The palette starts where the coded pixels end, so this offset is known only after they are
    // appended.
    putU32(out, 36, static_cast<uint32_t>(out.size()));
    for (const Rgb& colour : *picture.palette) {
      out.push_back(colour.red);
      out.push_back(colour.green);
      out.push_back(colour.blue);
    }
  }
  return out;
}

std::vector<uint8_t> writePm16(const Pm16Picture& picture) {
  if (!validSize(picture.width, picture.height, picture.pixels.size())) return {};
  // An empty alpha plane means none; otherwise it needs one byte per pixel.
  if (!picture.alpha.empty() && picture.alpha.size() != picture.pixels.size()) return {};
  std::vector<uint8_t> out = pmHeader(16, picture.x, picture.y, picture.width, picture.height, 0);
  std::vector<uint8_t> coded = encodeRun16(picture.pixels, static_cast<size_t>(picture.width));
  out.insert(out.end(), coded.begin(), coded.end());
  if (!picture.alpha.empty()) {
    // Taken before the alpha bytes are appended, so it points at their start.
    putU32(out, 36, static_cast<uint32_t>(out.size()));
    std::vector<uint8_t> alpha = encodeRun8(picture.alpha, static_cast<size_t>(picture.width));
    out.insert(out.end(), alpha.begin(), alpha.end());
  }
  return out;
}

std::vector<uint8_t> writePlanar(const PlanarPicture& picture) {
  size_t width = size_t{picture.widthUnits} * 8;
  size_t height = picture.height;
  if (picture.values.size() != width * height) return {};
  // The header stores the right and bottom edges in 16 bits, so sums that would wrap are refused.
  if (uint32_t{picture.xUnits} + picture.widthUnits > 0xFFFF || uint32_t{picture.y} + picture.height > 0xFFFF) return {};
  std::vector<uint8_t> out(kPlanarHeaderSize, 0);
  putU16(out, 0, picture.xUnits);
  putU16(out, 2, picture.y);
  putU16(out, 4, picture.xUnits + picture.widthUnits);
  putU16(out, 6, picture.y + picture.height);
  out[9] = picture.bank & 0x0F;
  for (size_t i = 0; i < 16; ++i) {
    // Channels are stored blue, red, green, each cut to 4 bits.
    out[10 + 3 * i] = picture.colours[i].blue & 0x0F;
    out[11 + 3 * i] = picture.colours[i].red & 0x0F;
    out[12 + 3 * i] = picture.colours[i].green & 0x0F;
  }
  size_t columns = picture.widthUnits;
  std::vector<uint8_t> planes(columns * 4 * height, 0);
  for (size_t r = 0; r < height; ++r) {
    for (size_t x = 0; x < width; ++x) {
      uint8_t value = picture.values[r * width + x];
      // The leftmost pixel of a group takes the highest bit: x = 10 falls in column 1, bit 5. A
      // value of 5 sets that bit in planes 0 and 2.
      size_t c = x / 8;
      size_t bit = 7 - x % 8;
      for (size_t p = 0; p < 4; ++p) {
        if (value >> p & 1) planes[(c * 4 + p) * height + r] |= static_cast<uint8_t>(1u << bit);
      }
    }
  }
  std::vector<uint8_t> coded = encodePlanes(planes, columns, height);
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

std::vector<uint8_t> writeBitmap(const BitmapPicture& picture) {
  if (picture.bitCount != 8 && picture.bitCount != 24) return {};
  size_t bytes = picture.bitCount / 8;
  if (picture.width < 0 || picture.height < 0 ||
      static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * bytes != picture.pixels.size())
    return {};
  size_t width = static_cast<size_t>(picture.width);
  size_t height = static_cast<size_t>(picture.height);
  size_t rowBytes = width * bytes;
  // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and a
  // stride of 16. The padding stays 0.
  size_t stride = (rowBytes + 3) & ~size_t{3};
  size_t table = picture.bitCount == 8 ? kPaletteBytes : 0;
  size_t offset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize + table;
  std::vector<uint8_t> out(offset + stride * height, 0);
  out[0] = 'B';
  out[1] = 'M';
  putU32(out, 2, static_cast<uint32_t>(out.size()));
  putU32(out, 10, static_cast<uint32_t>(offset));
  putU32(out, 14, kBitmapInfoHeaderSize);
  putU32(out, 18, static_cast<uint32_t>(picture.width));
  putU32(out, 22, static_cast<uint32_t>(picture.height));
  putU16(out, 26, 1);
  putU16(out, 28, static_cast<uint32_t>(picture.bitCount));
  putU32(out, 34, static_cast<uint32_t>(stride * height));
  // Pixels per metre, about 72 dots per inch.
  putU32(out, 38, 2835);
  putU32(out, 42, 2835);
  if (table != 0) {
    putU32(out, 46, 256);
    for (size_t i = 0; i < 256; ++i) {
      // Table entries are four bytes, blue first; the fourth stays 0.
      out[54 + 4 * i] = picture.palette[i].blue;
      out[55 + 4 * i] = picture.palette[i].green;
      out[56 + 4 * i] = picture.palette[i].red;
    }
  }
  for (size_t r = 0; r < height; ++r) {
    // A positive height means the bottom row is stored first, so the rows are written in reverse.
    uint8_t* row = out.data() + offset + (height - 1 - r) * stride;
    const uint8_t* source = picture.pixels.data() + r * rowBytes;
    if (bytes == 1) {
      std::copy(source, source + rowBytes, row);
    } else {
      for (size_t x = 0; x < width; ++x) {
        // The source has red first, the file blue first.
        row[3 * x] = source[3 * x + 2];
        row[3 * x + 1] = source[3 * x + 1];
        row[3 * x + 2] = source[3 * x];
      }
    }
  }
  return out;
}

}  // namespace vantor::archive
