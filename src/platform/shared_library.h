// A system library opened when it is first needed rather than linked: a run
// that never uses it maps neither it nor the libraries it brings.
#pragma once

#include <string>

namespace vantor::platform {

// Opens the library `soname` (the name a program linked with it asks for,
// found the way the system finds linked libraries), functions bound when
// first called. Null, with the reason in `error`, when it cannot be opened.
// The library stays open for the life of the process.
void* openSharedLibrary(const char* soname, std::string& error);

// The function `name` of an open library into `function`; false when the
// library has no such function.
bool bindFunction(void* library, const char* name, void*& function);

template <class Function>
bool bindFunction(void* library, const char* name, Function*& function) {
  void* found = nullptr;
  if (!bindFunction(library, name, found)) return false;
  function = reinterpret_cast<Function*>(found);
  return true;
}

}  // namespace vantor::platform
