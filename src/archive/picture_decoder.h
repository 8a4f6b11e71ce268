// PictureDecoder: picture data in memory to plain pixel buffers and the
// header record of the last picture. One decoder serves one picture set;
// its buffers are reused from picture to picture and only grow.
//
// Decoded buffers:
//   PM 8-bit   width × height palette indices, rows top to bottom;
//   PM 16-bit  width × height little-endian 5-6-5 pixels; alpha plane of
//              width × height bytes (0 transparent, 255 opaque);
//   planar     width × height / 2 bytes, column-major planes: the byte of
//              column group c, plane p, row r at (c × 4 + p) × height + r;
//   bitmap     width × height × bytes-per-pixel bytes, rows top to bottom,
//              pixel bytes as stored (24-bit: blue, green, red).
// The palette: 256 entries of blue, green, red, 0; each picture overwrites
// only the entries it supplies.
//
// Damaged pictures never make the decoder read or write outside its
// buffers. Every decoded buffer is cleared to 0 first, so the part of a
// picture its data does not reach (data shorter than its header says, a
// data offset past the end) shows palette index 0, black, or transparent
// alpha; runs past the end of a buffer are cut; copies from rows above the
// first row or the column before the first give 0 bytes. A palette cut
// short by the end of the data supplies only the entries it holds. Headers
// with a negative size, or one above kMaxPictureSide a side or
// kMaxPicturePixels in all, fail the decode (format 0) as an allocation
// failure would. A bitmap with a negative height is a top-down file: its
// rows are taken in file order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "archive/picture_format.h"

namespace vantor::archive {

class PictureDecoder {
 public:
  // Recognises the data and reads its header into `info`. Neither the
  // buffers nor the records of the last decoded picture change, so a
  // record never describes a picture other than the one its buffers hold.
  PictureFormat readPictureHeader(std::span<const uint8_t> data, PictureInfo& info);
  // Decodes a picture; PictureFormat::None on failure.
  PictureFormat decodePicture(std::span<const uint8_t> data, bool wantAlpha);
  // A 16-bit PM colour picture whose alpha plane comes from an 8-bit PM
  // mask picture. False on failure (the last format is then None).
  bool decodePictureWithMask(std::span<const uint8_t> colour, std::span<const uint8_t> mask);

  PictureFormat lastFormat() const { return format_; }
  const PmRecord& pm() const { return pm_; }
  const PlanarRecord& planar() const { return planar_; }
  const BitmapRecord& bitmap() const { return bitmap_; }
  // The palette (1024 bytes), or null before any picture supplied one.
  const uint8_t* palette() const { return palette_.empty() ? nullptr : palette_.data(); }

  // The buffer for pictures read from plain files.
  std::vector<uint8_t>& fileBuffer() { return file_; }
  void freeFileBuffer() { std::vector<uint8_t>().swap(file_); }

 private:
  bool sizeFits(int64_t width, int64_t height) const;
  bool growPixels(size_t size);
  bool growAlpha(size_t size);
  uint8_t* ensurePalette();
  PictureFormat decodePm(std::span<const uint8_t> data, bool wantAlpha);
  PictureFormat decodePlanar(std::span<const uint8_t> data);
  PictureFormat decodeBitmap(std::span<const uint8_t> data);

  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> alpha_;
  std::vector<uint8_t> palette_;
  std::vector<uint8_t> file_;
  std::vector<uint8_t> maskScratch_;
  PictureFormat format_ = PictureFormat::None;
  PmRecord pm_;
  PlanarRecord planar_;
  BitmapRecord bitmap_;
};

}  // namespace vantor::archive
