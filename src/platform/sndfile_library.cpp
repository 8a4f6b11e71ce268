#include "platform/sndfile_library.h"

#include "platform/shared_library.h"

namespace vantor::platform {
namespace {

struct Loaded {
  SndfileLibrary library;
  bool ok = false;
  std::string error;

  Loaded() {
    void* handle = openSharedLibrary(VANTOR_SNDFILE_SONAME, error);
    if (handle == nullptr) return;
    ok = bindFunction(handle, "sf_open", library.open) &&
         bindFunction(handle, "sf_readf_float", library.readFloatFrames) &&
         bindFunction(handle, "sf_close", library.close);
    if (!ok) error = std::string(VANTOR_SNDFILE_SONAME) + " lacks a function it should have";
  }
};

}  // namespace

const SndfileLibrary* sndfileLibrary(std::string& error) {
  static const Loaded loaded;
  if (!loaded.ok) error = loaded.error;
  return loaded.ok ? &loaded.library : nullptr;
}

}  // namespace vantor::platform
