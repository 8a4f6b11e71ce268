/*
 * Converts a set of numbered entries to the bytes of its volumes and back. A volume starts with a
 * table of 3-byte sector numbers, pointer 0 for the link map and the others for entries; an entry
 * is two 32-bit lengths, its extra header and its data, padded to a sector. The link map has a
 * 3-byte record per entry number, and writeVolumes puts the same map into every volume.
 * readVolumes takes entries from each volume's own map, then checks the maps against one another.
 * Both fill a local result and hand it over only on success.
 */
#include "archive/volume_format.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "archive/little_endian.h"

namespace vantor::archive {
namespace {

constexpr uint32_t kMaxSector = 0xFFFFFF;  // pointers are 3 bytes
constexpr int kMaxVolumes = 26;
constexpr int32_t kMaxEntry = 8192;

uint32_t readU24(const std::vector<uint8_t>& bytes, size_t offset) { return archive::readU24(bytes.data() + offset); }

uint32_t readU32(const std::vector<uint8_t>& bytes, size_t offset) { return archive::readU32(bytes.data() + offset); }

// Low byte first, over bytes that must already exist: unlike appendU32 it does not grow the
// vector.
void putU24(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
  bytes[offset + 2] = static_cast<uint8_t>(value >> 16);
}

void appendU32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// Rounds the size up to a whole number of sectors; a size that is already a multiple gains
// nothing.
void padToSector(std::vector<uint8_t>& bytes) {
  bytes.resize((bytes.size() + kSectorSize - 1) / kSectorSize * kSectorSize, 0);
}

std::string entryName(int32_t entry) { return "entry " + std::to_string(entry); }

// Runs before anything is laid out, because writeVolumes indexes the link map by entry number and
// the pointer table by pointer index without further checks.
bool checkSet(const VolumeSet& set, std::string& error) {
  if (set.volumeCount < 1 || set.volumeCount > kMaxVolumes) {
    error = "the volume count must be 1 to 26";
    return false;
  }
  std::set<int32_t> numbers;
  std::set<std::pair<int, int>> places;
  for (const VolumeEntry& e : set.entries) {
    if (e.entry < 1 || e.entry > kMaxEntry) {
      error = entryName(e.entry) + ": entry numbers are 1 to 8192";
      return false;
    }
    if (e.volume < 1 || e.volume > set.volumeCount) {
      error = entryName(e.entry) + ": volume " + std::to_string(e.volume) + " is not one of the set";
      return false;
    }
    if (e.pointerIndex < 1 || e.pointerIndex > kMaxPointerIndex) {
      error = entryName(e.entry) + ": pointer indexes are 1 to 8191";
      return false;
    }
    if (!numbers.insert(e.entry).second) {
      error = entryName(e.entry) + " appears twice";
      return false;
    }
    if (!places.insert({e.volume, e.pointerIndex}).second) {
      error = entryName(e.entry) + ": pointer index " + std::to_string(e.pointerIndex) + " of volume " +
              std::to_string(e.volume) + " is used twice";
      return false;
    }
    // The stored header length includes the fixed part, so the extra header must leave room for it
    // in 32 bits; subtracting on the right keeps the comparison from overflowing.
    if (e.extraHeader.size() > 0xFFFFFFFFu - kEntryHeaderSize || e.data.size() > 0xFFFFFFFFu) {
      error = entryName(e.entry) + " is too large";
      return false;
    }
  }
  return true;
}

}  // namespace

bool writeVolumes(const VolumeSet& set, std::vector<std::vector<uint8_t>>& volumes, std::string& error) {
  if (!checkSet(set, error)) return false;
  int32_t recordCount = 0;
  std::vector<uint8_t> linkMap;
  for (const VolumeEntry& e : set.entries) recordCount = std::max(recordCount, e.entry);
  // Sized by the highest entry number, not by the number of entries. Numbers in the gaps keep
  // volume 0, which reads back as absent.
  linkMap.assign(static_cast<size_t>(recordCount) * 3, 0);
  for (const VolumeEntry& e : set.entries) {
    // Entry 5 in volume 2 with pointer index 300 (0x12C) puts the bytes 2, 0x2C, 0x01 at offset
    // 12.
    const size_t at = static_cast<size_t>(e.entry - 1) * 3;
    linkMap[at] = e.volume;
    linkMap[at + 1] = static_cast<uint8_t>(e.pointerIndex);
    linkMap[at + 2] = static_cast<uint8_t>(e.pointerIndex >> 8);
  }

  std::vector<std::vector<uint8_t>> result(static_cast<size_t>(set.volumeCount));
  for (int volume = 1; volume <= set.volumeCount; ++volume) {
    std::vector<const VolumeEntry*> stored;
    for (const VolumeEntry& e : set.entries) {
      if (e.volume == volume) stored.push_back(&e);
    }
    // Data follows pointer order whatever the order in the set, and the last element then gives
    // the size of the table.
    std::sort(stored.begin(), stored.end(),
              [](const VolumeEntry* a, const VolumeEntry* b) { return a->pointerIndex < b->pointerIndex; });
    // Pointer 0 belongs to the link map, so even a volume without entries needs one pointer. With
    // a highest index of 5 the table has 6 pointers, 18 bytes before padding.
    const size_t pointerCount = stored.empty() ? 1 : stored.back()->pointerIndex + 1u;

    std::vector<uint8_t>& bytes = result[static_cast<size_t>(volume - 1)];
    bytes.assign(pointerCount * 3, 0);
    padToSector(bytes);
    for (const VolumeEntry* e : stored) {
      // The division is exact because the table and each entry before this one were padded to a
      // sector.
      const uint64_t sector = bytes.size() / kSectorSize;
      if (sector > kMaxSector) {
        error = "volume " + std::to_string(volume) + " is larger than 3-byte sector numbers reach";
        return false;
      }
      putU24(bytes, static_cast<size_t>(e->pointerIndex) * 3, static_cast<uint32_t>(sector));
      appendU32(bytes, static_cast<uint32_t>(kEntryHeaderSize + e->extraHeader.size()));
      appendU32(bytes, static_cast<uint32_t>(e->data.size()));
      bytes.insert(bytes.end(), e->extraHeader.begin(), e->extraHeader.end());
      bytes.insert(bytes.end(), e->data.begin(), e->data.end());
      padToSector(bytes);
    }
    // The link map goes last: the engine reads a whole map's worth of
    // records, and those past the end of the file count as absent.
    if (bytes.size() / kSectorSize > kMaxSector) {
      error = "volume " + std::to_string(volume) + " is larger than 3-byte sector numbers reach";
      return false;
    }
    putU24(bytes, 0, static_cast<uint32_t>(bytes.size() / kSectorSize));
    bytes.insert(bytes.end(), linkMap.begin(), linkMap.end());
    padToSector(bytes);
  }
  volumes = std::move(result);
  return true;
}

bool readVolumes(const std::vector<std::vector<uint8_t>>& volumes, VolumeSet& set, std::string& error) {
  if (volumes.empty() || volumes.size() > static_cast<size_t>(kMaxVolumes)) {
    error = "a set has 1 to 26 volumes";
    return false;
  }
  VolumeSet result;
  result.volumeCount = static_cast<int>(volumes.size());
  std::map<int32_t, VolumeEntry> found;
  // (entry, volume holding it) -> the first volume whose map says so.
  std::map<std::pair<int32_t, int>, int> listed;
  for (size_t index = 0; index < volumes.size(); ++index) {
    const std::vector<uint8_t>& bytes = volumes[index];
    const int volume = static_cast<int>(index) + 1;
    const std::string where = "volume " + std::to_string(volume) + ": ";
    if (bytes.size() < 3) {
      error = where + "too short for a pointer table";
      return false;
    }
    const uint64_t mapStart = static_cast<uint64_t>(readU24(bytes, 0)) * kSectorSize;
    // A map that starts exactly at the end of the file passes and simply has no records.
    if (mapStart > bytes.size()) {
      error = where + "the link map lies beyond the end of the file";
      return false;
    }
    // The pointer table runs from offset 0 up to the first sector that the
    // map or an entry begins at (0 marks an unused pointer); the bytes
    // after it belong to entries and are not pointers.
    uint64_t tableEnd = mapStart;
    uint64_t pointerCount = 1;
    // Pointer k takes bytes 3k to 3k+2, so the test admits only pointers that lie wholly before
    // tableEnd. The end moves down as pointers are read: if the map is at sector 3 and pointer 1
    // names sector 1, the table stops at the end of sector 0.
    while (pointerCount <= kMaxPointerIndex && (pointerCount + 1) * 3 <= tableEnd) {
      const uint64_t start = static_cast<uint64_t>(readU24(bytes, pointerCount * 3)) * kSectorSize;
      if (start != 0) tableEnd = std::min(tableEnd, start);
      ++pointerCount;
    }
    // The map runs up to the first entry sector after it, or to the end.
    uint64_t mapEnd = bytes.size();
    for (uint64_t k = 1; k < pointerCount; ++k) {
      const uint64_t start = static_cast<uint64_t>(readU24(bytes, k * 3)) * kSectorSize;
      if (start > mapStart) mapEnd = std::min(mapEnd, start);
    }
    // One or two odd bytes at the end make no record. Zero padding behind the map gives records
    // with volume 0, which are skipped below.
    const uint64_t recordCount = std::min<uint64_t>((mapEnd - mapStart) / 3, kMaxEntry);
    for (uint64_t i = 0; i < recordCount; ++i) {
      const size_t at = static_cast<size_t>(mapStart + i * 3);
      const int recordVolume = bytes[at];
      const uint16_t k = static_cast<uint16_t>(bytes[at + 1] | bytes[at + 2] << 8);
      const auto entry = static_cast<int32_t>(i + 1);
      if (recordVolume == 0) continue;
      if (recordVolume > result.volumeCount) {
        error = where + entryName(entry) + " lives in volume " + std::to_string(recordVolume) + ", which was not given";
        return false;
      }
      // emplace keeps the first lister when several maps name the same place, and that volume is
      // the one reported if the final check fails.
      listed.emplace(std::make_pair(entry, recordVolume), volume);
      // A pointer index means something only in the table of the volume that holds the entry, so
      // records for other volumes are just noted for the check at the end.
      if (recordVolume != volume) continue;
      if (k < 1 || k >= pointerCount) {
        error = where + entryName(entry) + " has a pointer index outside the table";
        return false;
      }
      const uint64_t start = static_cast<uint64_t>(readU24(bytes, static_cast<size_t>(k) * 3)) * kSectorSize;
      if (start == 0) {
        error = where + entryName(entry) + " names an unused pointer";
        return false;
      }
      if (start + kEntryHeaderSize > bytes.size()) {
        error = where + entryName(entry) + " begins beyond the end of the file";
        return false;
      }
      const uint32_t headerLength = readU32(bytes, static_cast<size_t>(start));
      const uint32_t dataLength = readU32(bytes, static_cast<size_t>(start) + 4);
      // The sum is done in 64 bits because start is, so two large 32-bit lengths cannot wrap round
      // and pass. The minimum header length keeps the extra header's range from running backwards.
      if (headerLength < kEntryHeaderSize || start + headerLength + dataLength > bytes.size()) {
        error = where + entryName(entry) + " has lengths that do not fit the file";
        return false;
      }
      // Happens when two volumes' own maps each claim the entry number for themselves.
      if (found.count(entry)) {
        error = where + entryName(entry) + " is also stored in volume " + std::to_string(found[entry].volume);
        return false;
      }
      VolumeEntry& e = found[entry];
      e.entry = entry;
      e.volume = static_cast<uint8_t>(volume);
      e.pointerIndex = k;
      const auto headerBegin = bytes.begin() + static_cast<std::ptrdiff_t>(start);
      e.extraHeader.assign(headerBegin + kEntryHeaderSize, headerBegin + headerLength);
      e.data.assign(headerBegin + headerLength, headerBegin + headerLength + dataLength);
    }
  }
  // A map that lists an entry its volume does not hold (a volume cut short
  // loses its map, which comes last) would otherwise lose that entry silently.
  for (const auto& [place, lister] : listed) {
    const auto [entry, holder] = place;
    const auto e = found.find(entry);
    // Also catches maps that disagree: if volume 1 lists entry 7 in volume 2 but only volume 3
    // holds it, the error names volume 1 as the lister and volume 2 as the place.
    if (e == found.end() || e->second.volume != holder) {
      error = "volume " + std::to_string(lister) + ": " + entryName(entry) + " lives in volume " +
              std::to_string(holder) + ", which does not hold it";
      return false;
    }
  }
  // The map is ordered by key, so entries come out by ascending number, not in the order they had
  // when written.
  for (auto& [number, e] : found) result.entries.push_back(std::move(e));
  set = std::move(result);
  return true;
}

}  // namespace vantor::archive
