/*
 * Turns a picture held in memory into pixel, palette and alpha buffers and a record that points
 * into them. The leading bytes choose the decoder, which parses the header, checks the size before
 * allocating, fills the buffers and stores its record last, so a failed decode leaves the old
 * record in place. All formats share the buffers, so a record's pointers hold only until the next
 * decode, which may overwrite or reallocate what they point to. Decoding with a mask runs the
 * ordinary colour decode first and then supplies the alpha plane from a second picture.
 */
#include "archive/picture_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "archive/picture_runs.h"

namespace vantor::archive {
namespace {

std::span<const uint8_t> from(std::span<const uint8_t> data, uint64_t offset) {
  // The comparison is made in 64 bits before narrowing, so an offset at or past the end gives an
  // empty span and never reaches subspan.
  return offset < data.size() ? data.subspan(static_cast<size_t>(offset)) : std::span<const uint8_t>();
}

// The buffer at least `size` bytes long, its first `size` bytes 0 when
// `clear` is set (a buffer that grows is new, and 0 already).
bool resize(std::vector<uint8_t>& buffer, size_t size, bool clear = true) {
  try {
    if (buffer.size() < size) {
      // Frees the old storage before asking for more, so the two never exist together and no stale
      // bytes are copied. If the allocation then fails, the buffer is left empty.
      std::vector<uint8_t>().swap(buffer);
      buffer.resize(size);
      return true;
    }
    // An empty vector may have a null data pointer, which memset must not be given even for 0
    // bytes.
    if (clear && size > 0) std::memset(buffer.data(), 0, size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The bytes from `written` to `size` that a run decode did not reach set to
// 0: a run decode writes from the start without gaps, so only what it left
// needs clearing.
void clearAfter(std::vector<uint8_t>& buffer, size_t written, size_t size) {
  if (written < size) std::memset(buffer.data() + written, 0, size - written);
}

}  // namespace

bool PictureDecoder::sizeFits(int64_t width, int64_t height) const {
  // The sides are tested first and the product is taken in 64 bits, so it cannot overflow. 8192 ×
  // 2048 just fits, 8192 × 2049 does not; a side of 0 passes, so the decoders must cope with empty
  // buffers.
  return width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

bool PictureDecoder::growPixels(size_t size) { return resize(pixels_, size); }
bool PictureDecoder::growAlpha(size_t size) { return resize(alpha_, size); }

uint8_t* PictureDecoder::ensurePalette() {
  // Allocated once and never resized, so the address stays valid and entries set by earlier
  // pictures survive.
  if (palette_.empty()) palette_.assign(kPaletteBytes, 0);
  return palette_.data();
}

PictureFormat PictureDecoder::readPictureHeader(std::span<const uint8_t> data, PictureInfo& info) {
  info = PictureInfo{};
  switch (recognisePicture(data)) {
    case PictureFormat::Pm: {
      PmRecord pm;
      if (!readPmHeader(data, pm)) return PictureFormat::None;
      info = {pm.depth, pm.x, pm.y, pm.width, pm.height};
      return PictureFormat::Pm;
    }
    case PictureFormat::Planar: {
      PlanarRecord planar;
      if (!readPlanarHeader(data, planar)) return PictureFormat::None;
      info = {4, planar.x, planar.y, planar.width, planar.height};
      return PictureFormat::Planar;
    }
    case PictureFormat::Bitmap: {
      BitmapRecord bitmap;
      if (!readBitmapHeader(data, bitmap)) return PictureFormat::None;
      // The height goes out as stored, negative for a top-down bitmap; decodeBitmap is where the
      // sign is turned.
      info = {bitmap.bitCount, 0, 0, bitmap.width, bitmap.height};
      return PictureFormat::Bitmap;
    }
    default:
      return PictureFormat::None;
  }
}

PictureFormat PictureDecoder::decodePicture(std::span<const uint8_t> data, bool wantAlpha) {
  PictureFormat format = PictureFormat::None;
  switch (recognisePicture(data)) {
    case PictureFormat::Pm:
      format = decodePm(data, wantAlpha);
      break;
    case PictureFormat::Planar:
      format = decodePlanar(data);
      break;
    case PictureFormat::Bitmap:
      format = decodeBitmap(data);
      break;
    default:
      break;
  }
  format_ = format;
  return format;
}

PictureFormat PictureDecoder::decodePm(std::span<const uint8_t> data, bool wantAlpha) {
  PmRecord record;
  if (!readPmHeader(data, record) || !sizeFits(record.width, record.height)) return PictureFormat::None;
  size_t count = static_cast<size_t>(record.width) * static_cast<size_t>(record.height);
  int bytes = bytesPerPixelOfDepth(record.depth);
  // The run decodes clear only what they leave.
  if (!resize(pixels_, count * static_cast<size_t>(bytes), false)) return PictureFormat::None;
  // Without wantAlpha the record's alpha pointer stays null, although alphaPresent still reports
  // what the header says.
  bool alpha = wantAlpha && record.alphaPresent;
  if (alpha && !resize(alpha_, count, false)) return PictureFormat::None;
  record.pixels = pixels_.data();
  size_t width = static_cast<size_t>(record.width);
  if (record.depth == 8) {
    uint8_t* palette = ensurePalette();
    // The output span is count bytes, not the whole vector, which may be longer from an earlier
    // picture.
    clearAfter(pixels_, decodeRun8(from(data, record.pixelOffset), {pixels_.data(), count}, width).produced, count);
    if (record.auxOffset != 0) {
      auto triples = from(data, record.auxOffset);
      // An incomplete last triple is dropped: 10 bytes left give 3 entries, and the others keep
      // their old colours.
      size_t entries = std::min<size_t>(kPaletteEntries, triples.size() / 3);
      for (size_t i = 0; i < entries; ++i) {
        palette[4 * i] = triples[3 * i + 2];
        palette[4 * i + 1] = triples[3 * i + 1];
        palette[4 * i + 2] = triples[3 * i];
        palette[4 * i + 3] = 0;
      }
    }
  } else if (record.depth == 16) {
    const RunResult run = decodeRun16(from(data, record.pixelOffset), {pixels_.data(), 2 * count}, width);
    // The 16-bit decode counts pixels, hence the doubling: 5 of 8 produced means bytes 10 to 15
    // are cleared.
    clearAfter(pixels_, 2 * run.produced, 2 * count);
    if (alpha) {
      clearAfter(alpha_, decodeRun8(from(data, record.auxOffset), {alpha_.data(), count}, width).produced, count);
      record.alpha = alpha_.data();
    }
  } else {
    // No run decode exists here for other depths, so the buffer, uncleared by the resize above,
    // must be zeroed in full.
    clearAfter(pixels_, 0, count * static_cast<size_t>(bytes));
  }
  record.palette = palette();
  pm_ = record;
  return PictureFormat::Pm;
}

PictureFormat PictureDecoder::decodePlanar(std::span<const uint8_t> data) {
  PlanarRecord record;
  if (!readPlanarHeader(data, record) || !sizeFits(record.width, record.height)) return PictureFormat::None;
  size_t columns = static_cast<size_t>(record.width) / 8;
  size_t height = static_cast<size_t>(record.height);
  // Four planes of one byte per 8 pixels: 16 × 10 gives 2 × 4 × 10 = 80 bytes.
  size_t size = columns * 4 * height;
  // The full clear is needed: a plane code may copy from output not yet produced, which would
  // otherwise still hold the previous picture.
  if (!growPixels(size)) return PictureFormat::None;
  uint8_t* palette = ensurePalette();
  for (int i = 0; i < 16; ++i) {
    // The 16 entries take bytes 10 to 57, just inside the header length already checked.
    const uint8_t* entry = data.data() + 10 + 3 * i;  // blue, red, green
    // Multiplying by 17 spreads 4 bits over 8: 15 becomes 255, 8 becomes 136.
    palette[4 * i] = static_cast<uint8_t>(entry[0] * 17);
    palette[4 * i + 1] = static_cast<uint8_t>(entry[2] * 17);
    palette[4 * i + 2] = static_cast<uint8_t>(entry[1] * 17);
    palette[4 * i + 3] = 0;
  }
  decodePlanes(from(data, kPlanarHeaderSize), {pixels_.data(), size}, columns, height);
  record.pixels = pixels_.data();
  record.palette = palette;
  planar_ = record;
  return PictureFormat::Planar;
}

PictureFormat PictureDecoder::decodeBitmap(std::span<const uint8_t> data) {
  BitmapRecord record;
  if (!readBitmapHeader(data, record)) return PictureFormat::None;
  // INT32_MIN has no positive counterpart, so it is left negative for sizeFits to reject.
  bool topDown = record.height < 0 && record.height != INT32_MIN;
  if (topDown) record.height = -record.height;
  if (!sizeFits(record.width, record.height)) return PictureFormat::None;
  size_t bytes = static_cast<size_t>(bytesPerPixelOfDepth(record.bitCount));
  size_t width = static_cast<size_t>(record.width);
  size_t height = static_cast<size_t>(record.height);
  if (record.bitCount == 8) {
    uint8_t* palette = ensurePalette();
    auto table = from(data, record.colourTableOffset);
    if (!table.empty()) std::memcpy(palette, table.data(), std::min<size_t>(kPaletteBytes, table.size()));
  }
  size_t rowBytes = width * bytes;
  if (!growPixels(rowBytes * height)) return PictureFormat::None;
  // File rows are padded to a multiple of 4 bytes, buffer rows are not: 5 pixels of 24 bits take
  // 15 bytes here and 16 in the file.
  size_t stride = (rowBytes + 3) & ~size_t{3};
  auto rows = from(data, record.pixelOffset);
  for (size_t row = 0; row < height && rowBytes > 0; ++row) {
    size_t at = row * stride;
    // Later rows start further on still, so the loop can end; rows not reached stay 0.
    if (at >= rows.size()) break;
    // Bottom-up files store the last row first: with height 3, file row 0 lands in row 2.
    size_t target = topDown ? row : height - 1 - row;
    std::memcpy(pixels_.data() + target * rowBytes, rows.data() + at, std::min(rowBytes, rows.size() - at));
  }
  record.pixels = pixels_.data();
  record.palette = palette();
  bitmap_ = record;
  return PictureFormat::Bitmap;
}

bool PictureDecoder::decodePictureWithMask(std::span<const uint8_t> colour, std::span<const uint8_t> mask) {
  // Stays None until the very end, so each early return reports failure through lastFormat() too.
  format_ = PictureFormat::None;
  if (recognisePicture(colour) != PictureFormat::Pm || recognisePicture(mask) != PictureFormat::Pm) return false;
  if (decodePicture(colour, false) != PictureFormat::Pm || pm_.depth != 16) {
    format_ = PictureFormat::None;
    return false;
  }
  PmRecord colourRecord = pm_;
  format_ = PictureFormat::None;
  PmRecord maskRecord;
  if (!readPmHeader(mask, maskRecord) || maskRecord.depth != 8 || !sizeFits(maskRecord.width, maskRecord.height))
    return false;
  size_t maskWidth = static_cast<size_t>(maskRecord.width);
  size_t maskHeight = static_cast<size_t>(maskRecord.height);
  if (!resize(maskScratch_, maskWidth * maskHeight, false)) return false;
  // The mask goes to its own scratch buffer because pixels_ already holds the colour picture.
  RunResult run = decodeRun8(from(mask, maskRecord.pixelOffset), {maskScratch_.data(), maskWidth * maskHeight},
                             maskWidth);
  // A mask using codes 0xF9 to 0xFB is refused, whereas decodePm ignores this flag.
  if (run.skipCodes) return false;
  clearAfter(maskScratch_, run.produced, maskWidth * maskHeight);
  size_t width = static_cast<size_t>(colourRecord.width);
  size_t height = static_cast<size_t>(colourRecord.height);
  if (!growAlpha(width * height)) return false;
  if (width == maskWidth && height == maskHeight) {
    if (width * height > 0) std::memcpy(alpha_.data(), maskScratch_.data(), width * height);
  } else {
    // For a 4 × 3 colour picture and a 2 × 2 mask, rows 0 and 1 get two mask bytes followed by
    // 255, 255, and row 2 stays 0.
    size_t rows = std::min(height, maskHeight);
    size_t copied = std::min(width, maskWidth);
    for (size_t r = 0; r < rows; ++r) {
      uint8_t* row = alpha_.data() + r * width;
      if (copied > 0) std::memcpy(row, maskScratch_.data() + r * maskWidth, copied);
      if (width > copied) std::memset(row + copied, 255, width - copied);
    }
    // Rows below the mask stay 0 (transparent) from the clear.
  }
  colourRecord.alpha = alpha_.data();
  colourRecord.alphaPresent = true;
  pm_ = colourRecord;
  format_ = PictureFormat::Pm;
  return true;
}

}  // namespace vantor::archive
