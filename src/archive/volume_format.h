// The archive volume file: a pointer table of 3-byte sector numbers at
// offset 0, the kind's link map at sector pointer 0, and entries (header
// length, data length, further header bytes, data) at the sectors of
// pointers 1 to 8191. A sector is 256 bytes; integers are little-endian.
//
// `writeVolumes` lays a set out canonically: pointer table at 0, the
// entries in pointer order, then the link map (one record per entry number
// up to the highest present), each starting on a sector and padded with
// zeros to the next. Every volume carries the same full link map, last, so
// that the records the engine reads beyond it lie past the end of the file.
// `readVolumes` parses volumes back, so that writing what it read from
// canonical volumes gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::archive {

inline constexpr uint32_t kSectorSize = 256;
inline constexpr uint16_t kMaxPointerIndex = 8191;
inline constexpr uint32_t kEntryHeaderSize = 8;  // header length + data length

// 3-byte link map record: which volume holds an entry, and its pointer index there.
struct LinkRecord {
  uint8_t volume = 0;         // 1..26; 0 = no such entry
  uint16_t pointerIndex = 0;  // 1..8191
};

struct VolumeEntry {
  int32_t entry = 0;                 // entry number of the kind, 1..8192
  uint8_t volume = 1;                // volume holding it, 1..26
  uint16_t pointerIndex = 1;         // k within that volume, 1..8191
  std::vector<uint8_t> extraHeader;  // header bytes 8 to H - 1
  std::vector<uint8_t> data;
};

struct VolumeSet {
  int volumeCount = 1;               // volumes 1..volumeCount are written
  std::vector<VolumeEntry> entries;  // by ascending entry number
};

// Bytes of volumes 1..set.volumeCount (index 0 is volume 1). False with a
// message in `error` when the set cannot be laid out (numbers out of range,
// an entry number or a pointer index of a volume used twice, a volume
// beyond 16 MiB sectors).
bool writeVolumes(const VolumeSet& set, std::vector<std::vector<uint8_t>>& volumes, std::string& error);

// Parses volumes (index 0 is volume 1): each volume's entries are found
// through the records of its own link map that name it. False with a
// message in `error` for anything that lies outside its file or
// contradicts itself.
bool readVolumes(const std::vector<std::vector<uint8_t>>& volumes, VolumeSet& set, std::string& error);

}  // namespace vantor::archive
