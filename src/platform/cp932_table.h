// The Shift-JIS (code page 932) tables, a source made at build time by
// make_cp932_table (tools/cp932/). kNone (0xFFFFFFFF) marks bytes with no
// character.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor::platform {

// Leads 0x81 to 0x9F, then 0xE0 to 0xFC.
inline constexpr int kCp932Leads = 60;

// The code point of each byte that is no lead.
extern const uint32_t kCp932Single[256];
// The code point of each lead and trail: 256 trails per lead, in lead order.
extern const uint32_t kCp932Pairs[kCp932Leads * 256];
// Code point and its bytes (one byte, or lead << 8 | trail), ascending by
// code point, kCp932ReverseCount of them.
extern const uint32_t kCp932Reverse[];
extern const size_t kCp932ReverseCount;

}  // namespace vantor::platform
