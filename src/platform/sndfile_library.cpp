/*
 * Binds three libsndfile functions on the first call; later calls get the same table, or the same
 * failure without another attempt.
 */
#include "platform/sndfile_library.h"

#include "platform/shared_library.h"

namespace vantor::platform {

const SndfileLibrary* sndfileLibrary(std::string& error) {
  static const BoundLibrary<SndfileLibrary> loaded(VANTOR_SNDFILE_SONAME, [](void* handle, SndfileLibrary& library) {
    // One missing name fails the whole table.
    return bindFunction(handle, "sf_open", library.open) &&
           bindFunction(handle, "sf_readf_float", library.readFloatFrames) &&
           bindFunction(handle, "sf_close", library.close);
  });
  return loaded.functions(error);
}

}  // namespace vantor::platform
