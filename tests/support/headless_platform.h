// The headless backend in a scratch directory, for tests, fuzz targets and
// benchmarks that need a Platform without an engine: game files go under
// game(), temporary copies under temp(), registry.reg under configDir().
// Message boxes are answered by the input script given (its `answer`
// lines) and recorded by the backend. Files go through FaultyFiles, the one
// stand-in: the backend's own files, counted, with removals that can be
// made to fail and a listing that can be replaced.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"

namespace vantor::testing {

class FaultyFiles final : public platform::Files {
 public:
  FaultyFiles(platform::Files& inner, std::string tempRoot) : inner_(inner), tempRoot_(std::move(tempRoot)) {}

  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override {
    ++opens;
    return inner_.open(path, mode);
  }
  bool exists(const std::string& path) override { return inner_.exists(path); }
  bool isDirectory(const std::string& path) override { return inner_.isDirectory(path); }
  bool remove(const std::string& path) override {
    ++removes;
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
    return listing ? *listing : inner_.list(directory);
  }
  std::string currentDirectory() override { return inner_.currentDirectory(); }
  bool changeDirectory(const std::string& path) override { return inner_.changeDirectory(path); }
  // The scratch directory's own temporary path, so that tests see what is
  // left in it.
  std::string tempPath() override { return tempRoot_; }
  std::string makePrivateTempDirectory(const std::string& prefix) override {
    ++tempDirectories;
    std::string pattern = tempRoot_ + prefix + ".XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  std::optional<uint64_t> freeSpace(const std::string& path) override { return inner_.freeSpace(path); }
  std::string resolveGameName(std::string_view name) override { return inner_.resolveGameName(name); }
  std::string resolveGameNameIn(const std::string& directory, std::string_view name) override {
    return inner_.resolveGameNameIn(directory, name);
  }
  std::optional<platform::FileTime> lastWriteTime(const std::string& path) override {
    return inner_.lastWriteTime(path);
  }
  bool syncDirectory(const std::string& directory) override { return inner_.syncDirectory(directory); }

  int opens = 0;
  int removes = 0;
  int failRemoves = 0;
  int tempDirectories = 0;
  std::optional<std::vector<std::string>> listing;  // replaces every directory listing

 private:
  platform::Files& inner_;
  std::string tempRoot_;
};

class HeadlessPlatform {
 public:
  explicit HeadlessPlatform(const std::string& script = "") {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-headless.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directories(game());
    std::filesystem::create_directories(temp());
    platform::BackendOptions options;
    options.configDir = configDir().string();
    options.virtualClock = true;
    options.scriptText = script;
    std::string error;
    backend_ = platform::makeHeadlessBackend(options, error);
    if (!backend_) throw std::runtime_error("headless backend: " + error);
    platform::Platform& p = backend_->platform();
    files_ = std::make_unique<FaultyFiles>(p.files, temp().string() + "/");
    platform_ = std::make_unique<platform::Platform>(platform::Platform{
        p.clock, p.sync, p.events, p.window, p.dialogs, p.config, *files_, p.codec, p.process, p.instanceLock, p.input,
        p.fonts, p.audio, p.midi, p.sockets, p.systemVersion});
  }
  ~HeadlessPlatform() {
    platform_.reset();
    files_.reset();
    backend_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  platform::Platform& platform() { return *platform_; }
  FaultyFiles& files() { return *files_; }
  platform::ConfigStore& config() { return platform_->config; }
  platform::TextCodec& codec() { return platform_->codec; }
  // The message boxes shown so far, texts in UTF-8.
  const std::vector<platform::BoxRecord>& boxes() const { return backend_->boxes(); }

  std::filesystem::path game() const { return root_ / "game"; }
  std::filesystem::path temp() const { return root_ / "tmp"; }
  std::filesystem::path configDir() const { return root_ / "config"; }

 private:
  std::filesystem::path root_;
  std::unique_ptr<platform::Backend> backend_;
  std::unique_ptr<FaultyFiles> files_;
  std::unique_ptr<platform::Platform> platform_;
};

}  // namespace vantor::testing
