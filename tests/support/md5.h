// MD5 of a byte string as 32 lowercase hexadecimal digits, for comparing
// data with the checksums published beside shared test files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vantor::testing {

std::string md5Hex(std::span<const uint8_t> bytes);

}  // namespace vantor::testing
