// The window backend's module: the two names the program looks up once it
// has loaded it. Everything else the backend needs of the platform layer
// (signals, clocks, fonts, code tables, files) is the program's own.
#include <memory>
#include <string>
#include <type_traits>

#include "platform/backend.h"

extern "C" {

__attribute__((visibility("default"))) extern const char vantor36SdlModuleBuild[];
const char vantor36SdlModuleBuild[] = VANTOR_BUILD_STAMP;

__attribute__((visibility("default"))) vantor::platform::Backend* vantor36SdlBackend(
    const vantor::platform::BackendOptions* options, std::string* error) {
  return vantor::platform::makeSdlBackend(*options, *error).release();
}

}  // extern "C"

// The program calls the entry through this type.
static_assert(std::is_same_v<decltype(&vantor36SdlBackend), vantor::platform::SdlModuleEntry>);
