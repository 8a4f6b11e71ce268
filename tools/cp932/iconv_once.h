// One conversion through iconv, for the table generator and the test that
// checks its tables: nullopt when the input has no form in the target
// encoding (or is incomplete).
#pragma once

#include <iconv.h>

#include <optional>
#include <string>

namespace vantor::tools {

inline std::optional<std::string> convertWithIconv(iconv_t cd, const std::string& input) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in = input;
  char out[32];
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out;
  size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
  return std::string(out, static_cast<size_t>(outPtr - out));
}

}  // namespace vantor::tools
