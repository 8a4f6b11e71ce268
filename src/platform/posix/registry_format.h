// The text of `registry.reg`, a REGEDIT4-style file:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Quillmark\Vantor35]
//   "name"=dword:00000001
//   "name"="text with \\ and \" escaped"
//   "name"=hex:7f,00,00,01
//
// Key names, value names and strings are Shift-JIS inside the engine and
// UTF-8 in the file. Every byte that the file cannot hold as it is — a
// control byte (newline, carriage return, tab, NUL, …), a byte without a
// UTF-8 form, a character whose UTF-8 form would read back as other bytes —
// is escaped: \xHH inside quotes (a literal backslash as \\, a quote as \"),
// %HH in a section header (and '%' itself as %25). So reading what was
// written gives back exactly the same keys and values.
//
// Reading takes one pass over the text; lines that do not parse are
// skipped. A hex value may continue over lines that end in '\'.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text_codec.h"

namespace vantor::platform {

using RegistryValueData = std::variant<uint32_t, std::string, std::vector<uint8_t>>;

struct RegistryValue {
  std::string name;  // Shift-JIS, as first written
  RegistryValueData data;
  bool operator==(const RegistryValue&) const = default;
};

struct RegistryKey {
  std::string name;  // Shift-JIS, relative to HKEY_CURRENT_USER
  std::map<std::string, RegistryValue> values;  // by folded name
  bool operator==(const RegistryKey&) const = default;
};

using RegistryKeys = std::map<std::string, RegistryKey>;  // by folded key name

// ASCII letters folded to lower case, both bytes of two-byte characters
// left alone (a trail byte may look like a letter): keys and value names
// compare ignoring ASCII case, as the registry does.
std::string foldSjis(std::string_view sjis);

RegistryKeys parseRegistry(std::string_view text, TextCodec& codec);
std::string formatRegistry(const RegistryKeys& keys, TextCodec& codec);

}  // namespace vantor::platform
