// A Platform for archive tests, fuzzing and benchmarks: real files and the
// real codec, a scripted message box, a registry in memory, and inert
// stand-ins for what the archive code never touches.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/codec.h"
#include "platform/posix/files.h"

namespace vantor::testing {

struct ShownBox {
  std::string text;
  std::optional<std::string> caption;
  platform::BoxButtons buttons;
  platform::BoxAnswer answer;
};

// Answers boxes from a queue; when it is empty, OK (or No for Yes/No).
class ScriptedDialogs final : public platform::Dialogs {
 public:
  platform::BoxAnswer messageBox(const std::string& text, const std::optional<std::string>& caption,
                                 platform::BoxButtons buttons) override {
    // The fallback is chosen first and replaced only when an answer is queued. A queued answer is
    // not matched against the buttons: a queued No is returned even for a box that has only OK.
    platform::BoxAnswer answer = buttons == platform::BoxButtons::YesNo ? platform::BoxAnswer::No
                                                                        : platform::BoxAnswer::Ok;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    // Recorded after the answer is settled, so the entry holds what the caller really received, in
    // the order the boxes appeared.
    shown.push_back({text, caption, buttons, answer});
    return answer;
  }
  std::deque<platform::BoxAnswer> answers;
  std::vector<ShownBox> shown;
};

// Keys of values; names compare exactly (the tests use one spelling).
class MemoryConfigStore final : public platform::ConfigStore {
 public:
  using Value = std::variant<uint32_t, std::string, std::vector<uint8_t>>;

  // A refused open still counts in `opened`, but it returns before touching `*existed` or `keys`,
  // so callers must not read `*existed` after false.
  bool openKey(const std::string& key, bool* existed) override {
    ++opened;
    if (failOpen) return false;
    // This must come before `keys[key]`, which creates the key. The first open of a new key
    // reports false and the second true; in the other order both would report true.
    const bool found = keys.count(key) > 0;
    if (existed) *existed = found;
    keys[key];
    return true;
  }
  std::optional<uint32_t> readNumber(const std::string& key, const std::string& name) override {
    return read<uint32_t>(key, name);
  }
  std::optional<std::string> readString(const std::string& key, const std::string& name) override {
    return read<std::string>(key, name);
  }
  std::optional<std::vector<uint8_t>> readBytes(const std::string& key, const std::string& name) override {
    return read<std::vector<uint8_t>>(key, name);
  }
  // Writes create a missing key by themselves and ignore `failOpen`, so a test can fill the store
  // and then make its keys refuse to open.
  bool writeNumber(const std::string& key, const std::string& name, uint32_t value) override {
    keys[key][name] = value;
    return true;
  }
  bool writeString(const std::string& key, const std::string& name, const std::string& value) override {
    keys[key][name] = value;
    return true;
  }
  bool writeBytes(const std::string& key, const std::string& name, const std::vector<uint8_t>& value) override {
    keys[key][name] = value;
    return true;
  }

  // Indexed by key, then by value name. Writing a name again replaces the old value, even one of
  // another type.
  std::map<std::string, std::map<std::string, Value>> keys;
  bool failOpen = false;
  int opened = 0;

 private:
  // Looks up with find() rather than [], so reading never creates a key. A value of another type
  // counts as absent: a stored number 1 gives nullopt from readString, not "1".
  template <typename T>
  std::optional<T> read(const std::string& key, const std::string& name) {
    auto k = keys.find(key);
    if (k == keys.end()) return std::nullopt;
    auto v = k->second.find(name);
    if (v == k->second.end() || !std::holds_alternative<T>(v->second)) return std::nullopt;
    return std::get<T>(v->second);
  }
};

// Real files with a temporary path of the test's own, counters, and
// removals that can be made to fail.
class TestFiles final : public platform::Files {
 public:
  // `tempRoot` must end in a slash, because makePrivateTempDirectory() appends the prefix to it
  // directly.
  TestFiles(platform::TextCodec& codec, std::string tempRoot) : inner_(codec), tempRoot_(std::move(tempRoot)) {}

  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override {
    // Counted before the attempt, so opens that fail are included.
    ++opens;
    return inner_.open(path, mode);
  }
  bool exists(const std::string& path) override { return inner_.exists(path); }
  bool isDirectory(const std::string& path) override { return inner_.isDirectory(path); }
  bool remove(const std::string& path) override {
    ++removes;
    // A countdown: with 2, the next two calls return false and leave the file in place, and the
    // third reaches the disk. All three add to `removes`. removeDirectory() is not affected.
    if (failRemoves > 0) {
      --failRemoves;
      return false;
    }
    return inner_.remove(path);
  }
  bool rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
  bool makeDirectory(const std::string& path) override { return inner_.makeDirectory(path); }
  bool removeDirectory(const std::string& path) override { return inner_.removeDirectory(path); }
  std::vector<std::string> list(const std::string& directory) override {
    // The replacement is returned for any directory asked for, and its names need not exist on
    // disk. An empty vector means an empty directory; only nullopt falls through to the real
    // listing.
    if (listing) return *listing;
    return inner_.list(directory);
  }
  std::string currentDirectory() override { return inner_.currentDirectory(); }
  bool changeDirectory(const std::string& path) override { return inner_.changeDirectory(path); }
  std::string tempPath() override { return tempRoot_; }
  std::string makePrivateTempDirectory(const std::string& prefix) override {
    ++tempDirectories;
    // mkdtemp overwrites the six X characters in place, so it needs this writable string, which
    // then holds the finished path without a trailing slash. On failure the result is empty,
    // though the attempt has been counted.
    std::string pattern = tempRoot_ + prefix + ".XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
  }
  std::optional<uint64_t> freeSpace(const std::string& path) override { return inner_.freeSpace(path); }
  std::string resolveGameName(std::string_view name) override { return inner_.resolveGameName(name); }

  int opens = 0;
  int removes = 0;
  int failRemoves = 0;
  int tempDirectories = 0;
  std::optional<std::vector<std::string>> listing;  // replaces the directory listing

 private:
  platform::PosixFiles inner_;
  std::string tempRoot_;
};

// Time stands still: ticks() repeats one value and sleep() returns at once, so elapsed time is
// always 0 and a loop that waits for the ticks to advance would not end.
class InertClock final : public platform::Clock {
 public:
  uint32_t ticks() override { return 0x10000; }
  void sleep(uint32_t) override {}
  bool isVirtual() const override { return true; }
};

// The factories return null, so code that dereferences a thread, event or lock cannot run on this
// platform.
class InertSync final : public platform::Sync {
 public:
  std::unique_ptr<platform::Thread> startThread(std::function<void()>) override { return nullptr; }
  std::unique_ptr<platform::WaitableEvent> createEvent(bool, bool) override { return nullptr; }
  std::unique_ptr<platform::Lock> createLock() override { return nullptr; }
};

// The queue is always empty. waitEvent() returns a default event immediately instead of blocking,
// and a posted quit is dropped.
class InertEvents final : public platform::EventPump {
 public:
  bool poll(platform::Event&) override { return false; }
  platform::Event waitEvent() override { return {}; }
  void postQuit() override {}
  void idlePoll() override {}
  void playerWait(bool) override {}
};

// Behaves as a window that could not be created: create() fails, alive() stays false and there is
// no frame to borrow. The size and depth queries still return usable constants.
class InertWindow final : public platform::Window {
 public:
  bool create(const platform::WindowParams&) override { return false; }
  void destroy() override {}
  bool alive() const override { return false; }
  void setCaption(const std::string&) override {}
  void show() override {}
  void hide() override {}
  void minimize() override {}
  platform::Size clientSize() const override { return {640, 400}; }
  bool resizeClient(int, int) override { return false; }
  platform::Size desktopSize() const override { return {1920, 1080}; }
  int desktopDepth() const override { return 32; }
  platform::Frame* borrowFrame() override { return nullptr; }
  void returnFrame(platform::Frame*) override {}
  platform::Size snapshot(std::vector<uint32_t>&) override { return {}; }
};

// Searches find nothing and launches fail, so no child process is started from a test.
class InertProcess final : public platform::Process {
 public:
  std::optional<std::string> findOnSearchPath(const std::string&) override { return std::nullopt; }
  std::unique_ptr<platform::ChildProcess> start(const std::string&) override { return nullptr; }
  bool shellOpen(const std::string&) override { return false; }
};

// No fonts: archive tests draw no text.
class NoFonts final : public platform::FontRasterizer {
 public:
  bool openFace(platform::FontFace, std::string& error) override {
    error = "no fonts in archive tests";
    return false;
  }
  bool renderGlyph(platform::FontFace, int, bool, char32_t, platform::GlyphImage&) override { return false; }
};

// No sound: archive tests play nothing.
class InertAudio final : public platform::AudioOutput {
 public:
  bool available() const override { return false; }
  int sampleRate() const override { return 44100; }
  void attach(platform::AudioLine, platform::AudioSource*) override {}
  void setLineGain(platform::AudioLine, float, bool) override {}
  void setMainGain(float, bool) override {}
};

// Succeeds for any name and holds nothing, so test processes running side by side do not shut each
// other out.
class InertInstanceLock final : public platform::InstanceLock {
 public:
  bool acquire(const std::string&) override { return true; }
};

// A private directory removed with everything in it at the end.
class ScratchDirectory {
 public:
  // If mkdtemp fails, `path_` stays empty, which tells the destructor that there is nothing to
  // remove.
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-archive-test.XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    // The overload taking an error_code reports a failed removal there instead of throwing, which
    // matters because an exception leaving a destructor ends the program.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // Not copyable, since the first copy destroyed would delete the directory the other still uses.
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Everything together: game files go under `game()`, temporary copies
// under `temp()`.
class ArchiveTestPlatform {
 public:
  // Members are initialised in the order they are declared, so `scratch_` and `codec_` are ready
  // when `files_` takes them. The two directories are made only in the body; until then `files_`
  // just holds the path as text.
  ArchiveTestPlatform()
      : files_(codec_, (scratch_.path() / "tmp").string() + "/"),
        platform_{clock_, sync_, events_, window_, dialogs_, config_, files_, codec_, process_, lock_, input_, fonts_, audio_} {
    std::filesystem::create_directories(scratch_.path() / "game");
    std::filesystem::create_directories(scratch_.path() / "tmp");
  }

  platform::Platform& platform() { return platform_; }
  TestFiles& files() { return files_; }
  ScriptedDialogs& dialogs() { return dialogs_; }
  MemoryConfigStore& config() { return config_; }
  platform::IconvCodec& codec() { return codec_; }
  std::filesystem::path game() const { return scratch_.path() / "game"; }
  std::filesystem::path temp() const { return scratch_.path() / "tmp"; }

 private:
  // Declared first and so destroyed last: the directory is deleted after the other members are
  // gone.
  ScratchDirectory scratch_;
  platform::IconvCodec codec_;
  TestFiles files_;
  ScriptedDialogs dialogs_;
  MemoryConfigStore config_;
  InertClock clock_;
  InertSync sync_;
  InertEvents events_;
  InertWindow window_;
  InertProcess process_;
  InertInstanceLock lock_;
  platform::NoInputDevices input_;
  NoFonts fonts_;
  InertAudio audio_;
  // Declared last because it is built from the members above. It refers to them, so a Platform&
  // obtained from platform() must not outlive this object.
  platform::Platform platform_;
};

}  // namespace vantor::testing
