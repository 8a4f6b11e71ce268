// ArchiveSet and CachedArchiveSet: entry numbers (1-based) to entry bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/resource_kind.h"
#include "platform/platform.h"

namespace vantor::archive {

class ArchiveSet {
 public:
  explicit ArchiveSet(platform::Platform& platform);
  virtual ~ArchiveSet();
  ArchiveSet(const ArchiveSet&) = delete;
  ArchiveSet& operator=(const ArchiveSet&) = delete;

  bool open(const VolumeNameTable& names, std::string_view tempFolderName, int32_t limit);
  bool isOpen() const;
  uint32_t entrySize(int32_t entry);
  bool readEntry(int32_t entry, uint8_t* buffer, uint32_t size);
  bool preload(int32_t entry);
  bool stage(int32_t entry);
  bool unstage(int32_t entry);
  bool isStaged(int32_t entry) const;
  void close();

  // Three attempts, then a Yes/No question (caption "Error"); Yes tries
  // three more times, No fails.
  bool stageWithRetry(int32_t entry);
  bool preloadWithRetry(int32_t entry);
  bool unstageWithRetry(int32_t entry);

  // What was wrong the last time the set could not open or an entry was
  // found damaged: which volume, which entry, what is wrong with it (UTF-8,
  // for the detail line of the box and for stderr); empty when nothing was.
  const std::string& problem() const;

  // The private folder holding the staged copies ("QuillVantor_<kind>.XXXXXX"
  // under the temporary path), made at the first stage; empty before.
  std::string stagingFolder() const;

 protected:
  // Called by close(): a cache built on the set lets its nodes go.
  virtual void dropCachedEntries() {}

  platform::Platform& platform_;

  // Where an entry's data lies: its size, and for an entry read from its
  // volume the volume still open and the data's offset in it.
  struct FoundEntry {
    uint32_t size = 0;  // 0: no entry, or a damaged one
    std::unique_ptr<platform::File> file;
    int64_t at = 0;
    uint8_t volume = 0;  // the volume holding the data; 0 for a copy or one in memory
  };
  FoundEntry findEntry(int32_t entry);
  // Reads the `found.size` bytes of the entry found.
  bool readFound(int32_t entry, FoundEntry& found, uint8_t* buffer);

 private:
  enum class DamageKind { VolumeUnopenable, Outside, ShortHeader, Cut };
  struct Damage {
    int32_t entry = 0;
    uint8_t volume = 0;
    DamageKind kind = DamageKind::Outside;
    int64_t first = 0;  // the file's size, or the header's length
    int64_t second = 0;  // where the data would end
  };
  struct State;
  bool inRange(int32_t entry) const;
  bool loadLinkMap(uint8_t volume, int32_t records);
  bool loadLinkMap(uint8_t volume, int32_t records, platform::File& file);
  std::string stagedPath(int32_t entry) const;
  bool deleteStagedFile(int32_t entry);
  bool withRetry(const std::function<bool()>& attempt, const char* question);
  // The volume's file name as the player knows it (UTF-8).
  const std::string& volumeName(uint8_t volume) const;
  // Records a damaged entry; it is reported on stderr once.
  void noteDamage(const Damage& damage);
  void describe(const Damage& damage, std::string& out) const;
  void setProblem(std::string what);

  std::unique_ptr<State> state_;
  mutable std::string problem_;
  mutable std::optional<Damage> pendingDamage_;  // the last damage, described on demand
};

class CachedArchiveSet : public ArchiveSet {
 public:
  CachedArchiveSet(platform::Platform& platform, int32_t budget);
  ~CachedArchiveSet() override;

  // The entry's data held by the cache, or null. Valid until the next fetch
  // with eviction, or until the set closes.
  const uint8_t* fetch(int32_t entry, bool evict);
  uint32_t cachedSize(int32_t entry);
  // A number naming the data fetch returned for the entry, never reused by
  // any set: data read again (after an eviction, or from volumes opened
  // anew) gets a new one. 0 when the entry is not cached.
  uint64_t cachedSerial(int32_t entry) const;
  // Cached nodes and their total size (for tests and benchmarks).
  size_t cachedCount() const;
  int64_t cachedBytes() const;

 protected:
  void dropCachedEntries() override;

 private:
  struct Node {
    int32_t entry;
    std::vector<uint8_t> data;
    uint64_t serial = 0;
  };
  int32_t budget_;
  std::list<Node> nodes_;  // least recently used first
  std::unordered_map<int32_t, std::list<Node>::iterator> index_;
  int64_t cachedBytes_ = 0;
};

}  // namespace vantor::archive
