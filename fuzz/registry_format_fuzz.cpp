// registry.reg from arbitrary bytes: what is read, written and read again
// must be the same keys and values, and writing them again the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp932_codec.h"
#include "platform/posix/registry_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vantor::platform::Cp932Codec codec;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vantor::platform::RegistryKeys first = vantor::platform::parseRegistry(text, codec);
  const std::string written = vantor::platform::formatRegistry(first, codec);
  const vantor::platform::RegistryKeys second = vantor::platform::parseRegistry(written, codec);
  if (!(second == first) || vantor::platform::formatRegistry(second, codec) != written) __builtin_trap();
  return 0;
}
