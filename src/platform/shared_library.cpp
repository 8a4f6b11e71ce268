/*
 * Wraps dlopen and dlsym, turning a null result into an error text or false.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace vantor::platform {

void* openSharedLibrary(const char* soname, std::string& error) {
  // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded later.
  void* library = ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = ::dlerror();
    error = std::string(soname) + " cannot be loaded: " + (reason != nullptr ? reason : "unknown reason");
  }
  return library;
}

bool bindFunction(void* library, const char* name, void*& function) {
  function = ::dlsym(library, name);
  return function != nullptr;
}

}  // namespace vantor::platform
