#include "archive/archive_set.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstdio>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <unordered_map>

#include "archive/archive_messages.h"
#include "archive/little_endian.h"
#include "archive/volume_format.h"

namespace vantor::archive {
namespace {

constexpr int kAttempts = 3;

uint64_t nextSerial() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Reads exactly `size` bytes at `offset`.
bool readAt(platform::File& file, int64_t offset, void* buffer, size_t size) {
  return file.readAt(offset, buffer, size) == size;
}

// Where entry k of a volume begins: the sector named by pointer k.
bool entryStart(platform::File& file, uint16_t pointerIndex, int64_t& start) {
  if (pointerIndex < 1 || pointerIndex > kMaxPointerIndex) return false;
  uint8_t pointer[3];
  if (!readAt(file, int64_t{3} * pointerIndex, pointer, sizeof pointer)) return false;
  start = static_cast<int64_t>(readU24(pointer)) * kSectorSize;
  return true;
}

}  // namespace

struct ArchiveSet::State {
  int32_t limit = 0;
  // The records the loaded volume holds, as they lie in it: 3 bytes each,
  // the first for entry 1.
  std::vector<uint8_t> map;
  uint8_t loadedVolume = 0;
  VolumeNameTable names;
  std::array<std::string, kVolumeCount + 1> shownNames;  // names as the player reads them, made on first use
  std::array<std::string, kVolumeCount + 1> nativePaths;  // resolved names, filled on use
  std::map<int32_t, int32_t> stagedSizes;  // staged entries, by number
  std::map<int32_t, std::vector<uint8_t>> residents;  // preloaded entries, by number
  std::string folderPrefix;  // "QuillVantor_" + the kind's folder name
  std::string folder;        // the private folder, once made
  std::set<int32_t> reportedDamage;
  // What reading an entry's place in its volume found, kept for the record
  // it was read for: the volumes of a game do not change while it runs.
  struct Place {
    uint8_t volume = 0;  // the volume whose file was read
    uint16_t pointerIndex = 0;
    uint32_t size = 0;
    int64_t at = 0;
    std::optional<Damage> damage;
  };
  std::unordered_map<int32_t, Place> places;

  // The place read for the entry through `record` of the map loaded now.
  const Place* knownPlace(int32_t entry, const LinkRecord& record) const {
    if (record.volume == 0 || record.volume != loadedVolume) return nullptr;
    const auto known = places.find(entry);
    if (known == places.end() || known->second.volume != record.volume ||
        known->second.pointerIndex != record.pointerIndex) {
      return nullptr;
    }
    return &known->second;
  }

  // The entry's record; entries past the loaded table are absent.
  LinkRecord record(int32_t entry) const {
    if (entry < 1 || 3 * static_cast<size_t>(entry) > map.size()) return LinkRecord{};
    const uint8_t* bytes = map.data() + 3 * (static_cast<size_t>(entry) - 1);
    return {bytes[0], readU16(bytes + 1)};
  }
  int32_t stagedSize(int32_t entry) const {
    const auto found = stagedSizes.find(entry);
    return found == stagedSizes.end() ? 0 : found->second;
  }

  std::unique_ptr<platform::File> openVolume(platform::Files& files, uint8_t volume) {
    if (volume < 1 || volume > kVolumeCount || names[volume].empty()) return nullptr;
    std::string& path = nativePaths[volume];
    if (!path.empty()) {
      if (auto file = files.open(path, platform::OpenMode::Read)) return file;
    }
    // The file may have appeared, or changed case, since it was resolved.
    path = files.resolveGameName(names[volume]);
    return files.open(path, platform::OpenMode::Read);
  }
};

ArchiveSet::ArchiveSet(platform::Platform& platform) : platform_(platform) {}

ArchiveSet::~ArchiveSet() { close(); }

bool ArchiveSet::isOpen() const { return state_ != nullptr; }

bool ArchiveSet::inRange(int32_t entry) const {
  return state_ && entry >= 1 && entry <= kEntryLimit && entry < state_->limit;
}

const std::string& ArchiveSet::volumeName(uint8_t volume) const {
  static const std::string kNone;
  if (!state_ || volume < 1 || volume > kVolumeCount) return kNone;
  // Converted once: damaged entries name their volume again and again.
  std::string& shown = state_->shownNames[volume];
  if (shown.empty() && !state_->names[volume].empty()) shown = platform_.codec.toUtf8(state_->names[volume]);
  return shown;
}

void ArchiveSet::describe(const Damage& damage, std::string& out) const {
  // Written into the text's own buffer: no temporary strings.
  auto number = [&out](int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
  };
  const std::string& volume = volumeName(damage.volume);
  out.clear();
  if (damage.kind == DamageKind::VolumeUnopenable) {
    out += "entry ";
    number(damage.entry);
    out += " is in volume ";
    if (volume.empty()) number(damage.volume);
    else out += volume;
    out += ", which cannot be opened";
    return;
  }
  out += volume;
  out += ": entry ";
  number(damage.entry);
  switch (damage.kind) {
    case DamageKind::Outside:
      out += " is damaged: it lies outside the file (";
      number(damage.first);
      out += " bytes)";
      break;
    case DamageKind::ShortHeader:
      out += " is damaged: its header is ";
      number(damage.first);
      out += " bytes long";
      break;
    case DamageKind::Cut:
      out += " is cut at byte ";
      number(damage.first);
      out += " of ";
      number(damage.second);
      break;
    case DamageKind::VolumeUnopenable:
      break;
  }
}

void ArchiveSet::noteDamage(const Damage& damage) {
  // The text is made when it is shown: on stderr the first time an entry
  // is found damaged, in problem() when it is asked for.
  pendingDamage_ = damage;
  if (!state_->reportedDamage.insert(damage.entry).second) return;
  std::fprintf(stderr, "vantor36: %s\n", problem().c_str());
}

void ArchiveSet::setProblem(std::string what) {
  pendingDamage_.reset();
  problem_ = std::move(what);
}

const std::string& ArchiveSet::problem() const {
  if (pendingDamage_) {
    describe(*pendingDamage_, problem_);
    pendingDamage_.reset();
  }
  return problem_;
}

bool ArchiveSet::open(const VolumeNameTable& names, std::string_view tempFolderName, int32_t limit) {
  if (state_) return false;
  setProblem({});
  if (names[1].empty()) {
    setProblem("no archive volumes were found in " + platform_.files.currentDirectory());
    return false;
  }
  if (limit <= 0 || limit > kEntryLimit + 1) return false;
  auto state = std::make_unique<State>();
  state->limit = limit;
  for (int v = 1; v <= kVolumeCount; ++v) state->names[v] = names[v];
  state_ = std::move(state);
  try {
    if (!loadLinkMap(1, limit)) {
      state_.reset();
      return false;
    }
  } catch (const std::bad_alloc&) {
    state_.reset();
    return false;
  }
  if (platform_.files.tempPath().empty()) {
    state_.reset();
    return false;
  }
  // The private folder itself is made at the first stage.
  state_->folderPrefix = "QuillVantor_" + std::string(tempFolderName);
  return true;
}

bool ArchiveSet::loadLinkMap(uint8_t volume, int32_t records) {
  auto file = state_->openVolume(platform_.files, volume);
  if (!file) {
    setProblem(volumeName(volume) + " cannot be opened");
    return false;
  }
  return loadLinkMap(volume, records, *file);
}

bool ArchiveSet::loadLinkMap(uint8_t volume, int32_t records, platform::File& file) {
  uint8_t pointer[3];
  if (!readAt(file, 0, pointer, sizeof pointer)) {
    setProblem(volumeName(volume) + ": cut at byte " + std::to_string(std::max<int64_t>(file.size(), 0)) +
               " (its first 3 bytes point to the entry table)");
    // A volume that is there but damaged is worth a line even where the
    // game shows nothing (a set it can do without).
    std::fprintf(stderr, "vantor36: %s\n", problem_.c_str());
    return false;
  }
  const int64_t start = static_cast<int64_t>(readU24(pointer)) * kSectorSize;
  const int64_t fileSize = file.size();
  // Only the records the file holds are read and kept, as they are.
  std::vector<uint8_t> map;
  if (fileSize > start) {
    map.resize(static_cast<size_t>(std::min<int64_t>(int64_t{records} * 3, fileSize - start)));
    // Records beyond the end of the file are absent.
    map.resize(file.readAt(start, map.data(), map.size()) / 3 * 3);
  } else {
    // Its entry table lies past its end: every entry of the volume is lost.
    setProblem(volumeName(volume) + ": cut at byte " + std::to_string(std::max<int64_t>(fileSize, 0)) +
               ", before its entry table at byte " + std::to_string(start));
    std::fprintf(stderr, "vantor36: %s\n", problem_.c_str());
  }
  state_->map = std::move(map);
  state_->loadedVolume = volume;
  return true;
}

ArchiveSet::FoundEntry ArchiveSet::findEntry(int32_t entry) {
  FoundEntry found;
  if (!inRange(entry)) return found;
  if (auto resident = state_->residents.find(entry); resident != state_->residents.end()) {
    found.size = static_cast<uint32_t>(resident->second.size());
    return found;
  }
  if (const int32_t staged = state_->stagedSize(entry); staged > 0) {
    found.size = static_cast<uint32_t>(staged);
    return found;
  }

  LinkRecord record = state_->record(entry);
  if (record.volume == 0) return found;  // no such entry
  // Read before through this very record: its place, or its damage.
  if (const State::Place* known = state_->knownPlace(entry, record)) {
    if (known->damage) {
      noteDamage(*known->damage);
      return found;
    }
    found.size = known->size;
    found.at = known->at;
    found.volume = record.volume;
    return found;
  }
  auto file = state_->openVolume(platform_.files, record.volume);
  if (!file) {
    noteDamage({entry, record.volume, DamageKind::VolumeUnopenable});
    return found;
  }
  const uint8_t fileVolume = record.volume;
  if (record.volume != state_->loadedVolume) {
    try {
      // From the file just opened: the volume is opened once.
      if (!loadLinkMap(record.volume, kEntryLimit, *file)) return found;
    } catch (const std::bad_alloc&) {
      return found;
    }
    record = state_->record(entry);
  }
  State::Place& place = state_->places[entry];
  place = State::Place{};
  place.volume = fileVolume;
  place.pointerIndex = record.pointerIndex;
  auto damaged = [&](const Damage& damage) {
    place.damage = damage;
    noteDamage(damage);
    return FoundEntry{};
  };
  int64_t start = 0;
  uint8_t lengths[8];
  const int64_t fileSize = file->size();
  if (!entryStart(*file, record.pointerIndex, start) || !readAt(*file, start, lengths, sizeof lengths)) {
    return damaged({entry, record.volume, DamageKind::Outside, fileSize});
  }
  const uint32_t headerLength = readU32(lengths);
  const uint32_t dataLength = readU32(lengths + 4);
  // A header shorter than its own two fields, or data running past the end
  // of the file, marks a damaged entry: nothing is allocated for it.
  if (headerLength < kEntryHeaderSize) return damaged({entry, record.volume, DamageKind::ShortHeader, headerLength});
  if (fileSize < 0 || start + headerLength + int64_t{dataLength} > fileSize) {
    return damaged({entry, record.volume, DamageKind::Cut, fileSize, start + headerLength + int64_t{dataLength}});
  }
  place.size = dataLength;
  place.at = start + headerLength;
  found.size = dataLength;
  found.file = std::move(file);
  found.at = place.at;
  found.volume = fileVolume;
  return found;
}

bool ArchiveSet::readFound(int32_t entry, FoundEntry& found, uint8_t* buffer) {
  // The volume already open at the entry's data, or opened there: no
  // second look-up of its place.
  if (found.file) return readAt(*found.file, found.at, buffer, found.size);
  if (found.volume != 0) {
    auto file = state_->openVolume(platform_.files, found.volume);
    return file && readAt(*file, found.at, buffer, found.size);
  }
  return readEntry(entry, buffer, found.size);
}

uint32_t ArchiveSet::entrySize(int32_t entry) { return findEntry(entry).size; }

bool ArchiveSet::readEntry(int32_t entry, uint8_t* buffer, uint32_t size) {
  if (!inRange(entry) || (!buffer && size > 0)) return false;
  if (auto resident = state_->residents.find(entry); resident != state_->residents.end()) {
    if (size > resident->second.size()) return false;
    std::copy_n(resident->second.begin(), size, buffer);
    return true;
  }
  if (state_->stagedSize(entry) > 0) {
    if (auto staged = platform_.files.open(stagedPath(entry), platform::OpenMode::Read)) {
      return staged->read(buffer, size) == size;
    }
  }
  const LinkRecord record = state_->record(entry);
  auto file = state_->openVolume(platform_.files, record.volume);
  if (!file) return false;
  // The place a size look-up found through this very record: the pointer
  // and the header are not read again.
  if (const State::Place* place = state_->knownPlace(entry, record); place && !place->damage) {
    return readAt(*file, place->at, buffer, size);
  }
  int64_t start = 0;
  uint8_t header[4];
  if (!entryStart(*file, record.pointerIndex, start) || !readAt(*file, start, header, sizeof header)) return false;
  const uint32_t headerLength = readU32(header);
  if (headerLength < kEntryHeaderSize) return false;
  return readAt(*file, start + headerLength, buffer, size);
}

bool ArchiveSet::preload(int32_t entry) {
  if (!inRange(entry)) return false;
  if (state_->residents.count(entry) != 0) return true;
  FoundEntry found = findEntry(entry);
  if (found.size == 0) return false;
  try {
    std::vector<uint8_t> data(found.size);
    if (!readFound(entry, found, data.data())) return false;
    state_->residents.emplace(entry, std::move(data));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::string ArchiveSet::stagedPath(int32_t entry) const {
  return state_->folder + "/temp" + std::to_string(entry) + ".qtm";
}

bool ArchiveSet::stage(int32_t entry) {
  if (!inRange(entry)) return false;
  if (state_->stagedSize(entry) > 0) return true;
  FoundEntry found = findEntry(entry);
  const uint32_t size = found.size;
  if (size == 0 || size > static_cast<uint32_t>(INT32_MAX)) return false;
  std::vector<uint8_t> data;
  try {
    data.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!readFound(entry, found, data.data())) return false;
  platform::Files& files = platform_.files;
  if (state_->folder.empty()) {
    state_->folder = files.makePrivateTempDirectory(state_->folderPrefix);
    if (state_->folder.empty()) return false;
  }
  const std::string path = stagedPath(entry);
  bool written = false;
  if (auto file = files.open(path, platform::OpenMode::Write)) {
    written = file->write(data.data(), size) == size && file->size() == int64_t{size};
  }
  if (!written) {
    files.remove(path);
    return false;
  }
  state_->stagedSizes[entry] = static_cast<int32_t>(size);
  return true;
}

bool ArchiveSet::deleteStagedFile(int32_t entry) {
  const std::string path = stagedPath(entry);
  // A copy that is already gone counts as deleted.
  return platform_.files.remove(path) || !platform_.files.exists(path);
}

bool ArchiveSet::unstage(int32_t entry) {
  if (!inRange(entry)) return false;
  if (state_->stagedSize(entry) == 0) return true;
  if (!deleteStagedFile(entry)) return false;
  state_->stagedSizes.erase(entry);
  return true;
}

bool ArchiveSet::isStaged(int32_t entry) const { return inRange(entry) && state_->stagedSize(entry) > 0; }

std::string ArchiveSet::stagingFolder() const { return state_ ? state_->folder : std::string(); }

bool ArchiveSet::withRetry(const std::function<bool()>& attempt, const char* question) {
  for (;;) {
    for (int i = 0; i < kAttempts; ++i) {
      if (attempt()) return true;
    }
    const auto answer = platform_.dialogs.messageBox(question, std::string(kRetryCaption), platform::BoxButtons::YesNo);
    if (answer != platform::BoxAnswer::Yes) return false;
  }
}

bool ArchiveSet::stageWithRetry(int32_t entry) {
  return withRetry([&] { return stage(entry); }, kStageFailedQuestion);
}

bool ArchiveSet::preloadWithRetry(int32_t entry) {
  return withRetry([&] { return preload(entry); }, kPreloadFailedQuestion);
}

bool ArchiveSet::unstageWithRetry(int32_t entry) {
  return withRetry([&] { return unstage(entry); }, kUnstageFailedQuestion);
}

void ArchiveSet::close() {
  dropCachedEntries();
  if (!state_) return;
  for (const auto& [entry, size] : state_->stagedSizes) {
    // No leaves the file behind and goes on with the next.
    withRetry([&, entry = entry] { return deleteStagedFile(entry); }, kUnstageFailedQuestion);
  }
  if (!state_->folder.empty()) platform_.files.removeDirectory(state_->folder);
  problem();  // its text names volumes, which go with the state
  state_.reset();
}

CachedArchiveSet::CachedArchiveSet(platform::Platform& platform, int32_t budget)
    : ArchiveSet(platform), budget_(budget) {}

CachedArchiveSet::~CachedArchiveSet() { close(); }

void CachedArchiveSet::dropCachedEntries() {
  nodes_.clear();
  index_.clear();
  cachedBytes_ = 0;
}

const uint8_t* CachedArchiveSet::fetch(int32_t entry, bool evict) {
  if (auto found = index_.find(entry); found != index_.end()) {
    nodes_.splice(nodes_.end(), nodes_, found->second);
    return found->second->data.data();
  }
  FoundEntry found = findEntry(entry);
  const uint32_t size = found.size;
  if (size == 0) return nullptr;
  if (evict) {
    // An entry larger than the budget empties the cache.
    while (cachedBytes_ > int64_t{budget_} - size && !nodes_.empty()) {
      cachedBytes_ -= static_cast<int64_t>(nodes_.front().data.size());
      index_.erase(nodes_.front().entry);
      nodes_.pop_front();
    }
  }
  Node node{entry, {}, nextSerial()};
  try {
    node.data.resize(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!readFound(entry, found, node.data.data())) return nullptr;
  nodes_.push_back(std::move(node));
  index_[entry] = std::prev(nodes_.end());
  cachedBytes_ += size;
  return nodes_.back().data.data();
}

uint32_t CachedArchiveSet::cachedSize(int32_t entry) {
  if (auto found = index_.find(entry); found != index_.end()) {
    return static_cast<uint32_t>(found->second->data.size());
  }
  return entrySize(entry);
}

uint64_t CachedArchiveSet::cachedSerial(int32_t entry) const {
  auto found = index_.find(entry);
  return found == index_.end() ? 0 : found->second->serial;
}

size_t CachedArchiveSet::cachedCount() const { return nodes_.size(); }

int64_t CachedArchiveSet::cachedBytes() const { return cachedBytes_; }

}  // namespace vantor::archive
