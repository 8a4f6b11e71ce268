// The window backend from its module (see backend.h): the module's place is
// fixed by the program's own, so no file of the current folder or of a
// library search path can take its place.
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace vantor::platform {

namespace {

namespace fs = std::filesystem;

// Where the module may be, in the order looked at: beside the program (the
// build tree), then the installed layout's lib/vantor36/.
std::vector<fs::path> moduleCandidates(const fs::path& programDirectory) {
  return {programDirectory / kSdlModuleFile,
          (programDirectory / ".." / "lib" / "vantor36" / kSdlModuleFile).lexically_normal()};
}

// dlerror() names the file itself; the message names it once.
std::string loadError(const std::string& path) {
  const char* reason = ::dlerror();
  std::string text = reason != nullptr ? reason : "unknown reason";
  if (text.rfind(path + ": ", 0) == 0) text.erase(0, path.size() + 2);
  return text;
}

// What dlopen does not check before it maps the file: a file cut short
// (a copy or a download that stopped) would be mapped past its end, and the
// program would die of the first read there instead of saying so. The
// header and every loaded segment must lie inside the file.
bool wholeModuleFile(const std::string& path, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  ElfW(Ehdr) header{};
  if (!in || ec) {
    reason = "it cannot be read";
    return false;
  }
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    reason = "not a library (no ELF header)";
    return false;
  }
  const uintmax_t tableEnd = header.e_phoff + uintmax_t{header.e_phnum} * sizeof(ElfW(Phdr));
  bool whole = header.e_phentsize == sizeof(ElfW(Phdr)) && tableEnd <= size;
  in.seekg(static_cast<std::streamoff>(header.e_phoff));
  for (int i = 0; whole && i < header.e_phnum; ++i) {
    ElfW(Phdr) segment{};
    whole = static_cast<bool>(in.read(reinterpret_cast<char*>(&segment), sizeof segment)) &&
            (segment.p_type != PT_LOAD || (segment.p_offset <= size && segment.p_filesz <= size - segment.p_offset));
  }
  if (!whole) reason = "the file is cut short or damaged (its parts lie past its end)";
  return whole;
}

// The program may carry its own copy of the C++ library (see the build),
// the module the shared one: what ends the program when an exception is
// not caught is then set in each. The module's copy gets the program's, so
// that an uncaught exception ends the run the same way whoever's code it
// left.
void shareTerminateHandler(void* handle) {
  using SetTerminate = std::terminate_handler (*)(std::terminate_handler) noexcept;
  void* found = ::dlsym(handle, "_ZSt13set_terminatePFvvE");
  if (found == nullptr) return;
  auto setTerminate = reinterpret_cast<SetTerminate>(found);
  if (setTerminate != &std::set_terminate) setTerminate(std::get_terminate());
}

// Loads the module once per process and keeps it loaded: the backends it
// makes run its code until the program ends.
SdlModuleEntry loadEntry(const fs::path& programDirectory, std::string& path, std::string& reason) {
  static std::mutex lock;
  static SdlModuleEntry entry = nullptr;
  static std::string loadedPath;
  std::lock_guard<std::mutex> hold(lock);
  if (entry != nullptr) {
    path = loadedPath;
    return entry;
  }
  const std::vector<fs::path> candidates = moduleCandidates(programDirectory);
  path = candidates.back().string();
  reason = "no such file (nor " + candidates.front().string() + ")";
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) continue;
    path = candidate.string();
    if (!wholeModuleFile(path, reason)) return nullptr;
    // Functions are bound when first called, as they were when the program
    // linked the window libraries itself: binding the whole tree (X11,
    // Wayland, sound servers) at once made the first frame later.
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
      reason = loadError(path);
      return nullptr;
    }
    const auto* build = static_cast<const char*>(::dlsym(handle, kSdlModuleBuild));
    void* symbol = build != nullptr ? ::dlsym(handle, kSdlModuleEntry) : nullptr;
    if (symbol != nullptr && std::strcmp(build, VANTOR_BUILD_STAMP) == 0) {
      shareTerminateHandler(handle);
      entry = reinterpret_cast<SdlModuleEntry>(symbol);
      loadedPath = path;
      return entry;
    }
    reason = symbol == nullptr ? loadError(path) : "it belongs to another build of vantor36";
    ::dlclose(handle);
    return nullptr;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Backend> loadSdlBackend(const BackendOptions& options, std::string& error) {
  auto cannotLoad = [&error](const std::string& path, const std::string& reason) {
    error = "the window backend cannot be loaded: " + path + ": " + reason + "; --headless runs without it";
  };
  const fs::path programDirectory(options.programDirectory);
  if (!programDirectory.is_absolute()) {
    cannotLoad(kSdlModuleFile, "the program's own folder is not known");
    return nullptr;
  }
  std::string path;
  std::string reason;
  SdlModuleEntry entry = loadEntry(programDirectory, path, reason);
  if (entry == nullptr) {
    cannotLoad(path, reason);
    return nullptr;
  }
  return std::unique_ptr<Backend>(entry(&options, &error));
}

}  // namespace vantor::platform
