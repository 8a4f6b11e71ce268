/*
 * Escapes quotes, backslashes and control characters for JsonWriter's strings and for
 * sjisJsonContent.
 */
#include "core/json_writer.h"

#include <cstdio>

namespace vantor::core {

void JsonWriter::escapeInto(std::string& out, std::string_view text) {
  for (char ch : text) {
    // As unsigned, bytes from 0x80 up are not below 0x20, so UTF-8 sequences pass through
    // unchanged.
    auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += ch;
        }
    }
  }
}

}  // namespace vantor::core
