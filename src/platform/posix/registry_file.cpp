/*
 * Keeps keys and typed values in a map in memory and mirrors that map to a text file. Construction
 * clears leftover temporaries and then loads the file; from then on reads are answered from the
 * map alone, and a change goes into the map first, after which the whole file is written anew from
 * it. Names are folded for lookup, with the spelling kept beside the data. One mutex guards the
 * map and stays held during the file write, so a slow disk also holds up readers.
 */
#include "platform/posix/registry_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/atomic_file.h"

namespace vantor::platform {
namespace {

constexpr std::string_view kFileName = "registry.reg";

// writeFileAtomically's temporary files for registry.reg: ".registry.reg."
// and mkstemp's six characters.
bool isOurTemporary(std::string_view name) {
  constexpr std::string_view kPrefix = ".registry.reg.";
  // The prefix has 14 characters, so only names of exactly 20 go on: ".registry.reg.a1B2c3"
  // matches, "registry.reg" does not.
  if (name.size() != kPrefix.size() + 6 || name.substr(0, kPrefix.size()) != kPrefix) return false;
  for (char c : name.substr(kPrefix.size())) {
    const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alphanumeric) return false;
  }
  return true;
}

// Missing leaves the file free to be created by a later save; Refused makes load() bar writing for
// the whole run.
enum class ReadOutcome { Read, Missing, Refused };

// Reads `path` when it is a regular file of at most `limit` bytes. Opening
// does not block (a FIFO), and what is read never goes past the limit even
// when the file grows meanwhile.
ReadOutcome readRegularFile(const std::string& path, int64_t limit, std::string& content, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadOutcome::Missing;
    why = "cannot be opened";
    return ReadOutcome::Refused;
  }
  struct stat info;
  ReadOutcome outcome = ReadOutcome::Read;
  // Checking the open descriptor rather than the path makes sure that the file examined is the one
  // read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "is not a regular file";
    outcome = ReadOutcome::Refused;
  } else if (info.st_size > limit) {
    // The text states the limit by hand, so it has to change along with kMaxFileBytes.
    why = "is larger than 16 MiB";
    outcome = ReadOutcome::Refused;
  } else {
    content.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    char extra;
    for (;;) {
      // Once the expected size is in, one more byte is asked for. With 100 bytes expected, a read
      // of 0 after them is the end of the file, while a byte landing in `extra` means that it
      // grew.
      char* target = done < content.size() ? content.data() + done : &extra;
      const size_t room = done < content.size() ? content.size() - done : 1;
      const ssize_t n = ::read(fd, target, room);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (target == &extra) {
        why = "grew past its size while being read";
        outcome = ReadOutcome::Refused;
        break;
      }
      done += static_cast<size_t>(n);
    }
    // A file that shrank gives fewer bytes than fstat reported; this cuts off the unused
    // zero-filled tail.
    content.resize(done);
  }
  ::close(fd);
  return outcome;
}

}  // namespace

// Members are initialised in the order they are declared: path_ is built from directory_ because
// the parameter has been moved from by then, and writesFile_ needs path_. Both "/a" and "/a/" give
// "/a/registry.reg".
RegistryFile::RegistryFile(std::string directory, TextCodec& codec)
    : directory_(std::move(directory)),
      path_(directory_.empty() ? "" : directory_ + (directory_.back() == '/' ? "" : "/") + std::string(kFileName)),
      codec_(codec),
      writesFile_(!path_.empty()) {
  if (path_.empty()) return;
  removeStaleTemporaries();
  load();
}

void RegistryFile::removeStaleTemporaries() {
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return;
  const std::string base = directory_ + (directory_.back() == '/' ? "" : "/");
  while (const dirent* entry = ::readdir(dir)) {
    if (!isOurTemporary(entry->d_name)) continue;
    const std::string path = base + entry->d_name;
    struct stat info;
    // lstat does not follow symbolic links, so a link with a matching name is left alone.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

void RegistryFile::load() {
  std::string content;
  std::string why;
  switch (readRegularFile(path_, kMaxFileBytes, content, why)) {
    case ReadOutcome::Missing: return;
    case ReadOutcome::Refused:
      std::fprintf(stderr, "vantor36: warning: %s %s; the configuration's defaults are used and it is not written\n",
                   path_.c_str(), why.c_str());
      writesFile_ = false;
      return;
    case ReadOutcome::Read: keys_ = parseRegistry(content, codec_); return;
  }
}

bool RegistryFile::save() {
  if (!writesFile_) return true;  // kept in memory
  // The write is skipped when the directory cannot be made. Keeping the result in saved_ lets
  // write() try again later even for an unchanged value.
  saved_ = makeDirectories(directory_, 0700) && writeFileAtomically(path_, formatRegistry(keys_, codec_), 0600);
  return saved_;
}

bool RegistryFile::openKey(const std::string& key, bool* existed) {
  if (key.empty()) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  const std::string folded = foldSjis(key);
  const bool found = keys_.count(folded) != 0;
  if (existed) *existed = found;
  if (!found) {
    keys_[folded].name = key;
    save();  // keys that are touched exist from now on, as in the registry
  }
  return true;
}

// The pointer leads into keys_, so it may be used only under mutex_ and until the map changes; the
// read methods copy the value out before they unlock.
const RegistryValueData* RegistryFile::find(const std::string& key, const std::string& name) {
  auto k = keys_.find(foldSjis(key));
  if (k == keys_.end()) return nullptr;
  auto v = k->second.values.find(foldSjis(name));
  return v == k->second.values.end() ? nullptr : &v->second.data;
}

std::optional<uint32_t> RegistryFile::readNumber(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  const RegistryValueData* value = find(key, name);
  if (!value) return std::nullopt;
  // A value held under another type counts as absent; nothing is converted.
  if (const auto* number = std::get_if<uint32_t>(value)) return *number;
  return std::nullopt;
}

std::optional<std::string> RegistryFile::readString(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  const RegistryValueData* value = find(key, name);
  if (!value) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(value)) return *text;
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> RegistryFile::readBytes(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  const RegistryValueData* value = find(key, name);
  if (!value) return std::nullopt;
  if (const auto* bytes = std::get_if<std::vector<uint8_t>>(value)) return *bytes;
  return std::nullopt;
}

// Shared by the three typed writers. Memory keeps the new value even when the save fails and false
// is returned. Equality covers the type too, so the number 1 replaces the string "1".
bool RegistryFile::write(const std::string& key, const std::string& name, RegistryValueData value) {
  if (key.empty()) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  RegistryKey& entry = keys_[foldSjis(key)];
  if (entry.name.empty()) entry.name = key;
  RegistryValue& slot = entry.values[foldSjis(name)];
  // A value written again as it is, with the file holding it, leaves the
  // file alone (the engine stores its settings at every exit).
  if (!slot.name.empty() && slot.data == value && saved_) return true;
  if (slot.name.empty()) slot.name = name;
  slot.data = std::move(value);
  return save();
}

bool RegistryFile::writeNumber(const std::string& key, const std::string& name, uint32_t value) {
  // The argument's type picks the variant's alternative, and with it the one read method that will
  // find the value.
  return write(key, name, value);
}

bool RegistryFile::writeString(const std::string& key, const std::string& name, const std::string& value) {
  return write(key, name, value);
}

bool RegistryFile::writeBytes(const std::string& key, const std::string& name, const std::vector<uint8_t>& value) {
  return write(key, name, value);
}

}  // namespace vantor::platform
