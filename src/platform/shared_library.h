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

// A library's functions, opened and bound once (make it a function's
// static): `bind(handle, functions)` binds each and says whether all were
// found. What went wrong, the library's opening or a missing function, is
// kept as the reason.
template <class Functions>
class BoundLibrary {
 public:
  template <class Bind>
  BoundLibrary(const char* soname, Bind bind) {
    void* handle = openSharedLibrary(soname, error_);
    if (handle == nullptr) return;
    ok_ = bind(handle, functions_);
    if (!ok_) error_ = std::string(soname) + " lacks a function it should have";
  }

  // The bound functions; null, with the reason in `error`, when the
  // library could not be opened or lacks one of them.
  const Functions* functions(std::string& error) const {
    if (!ok_) error = error_;
    return ok_ ? &functions_ : nullptr;
  }

 private:
  Functions functions_{};
  bool ok_ = false;
  std::string error_;
};

}  // namespace vantor::platform
