#include "core/end_state.h"

#include <cstdio>

#include "core/json_writer.h"
#include "core/scenario_decoder.h"

namespace vantor::core {
namespace {

std::string hexBytes(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

void writeValues(JsonWriter& json, const std::vector<uint16_t>& values) {
  json.beginArray();
  for (uint16_t v : values) json.value(static_cast<uint64_t>(v));
  json.endArray();
}

}  // namespace

std::string sjisJsonContent(platform::TextCodec& codec, const std::string& sjis) {
  std::string utf8 = codec.toUtf8(sjis, [](std::string& out, uint8_t byte) {
    // A marker that cannot occur in UTF-8 output; replaced after escaping.
    out += '\x01';
    out += static_cast<char>(byte);
  });
  std::string escaped;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\x01' && i + 1 < utf8.size()) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<uint8_t>(utf8[i + 1]));
      escaped += buffer;
      ++i;
    } else {
      JsonWriter::escapeInto(escaped, std::string_view(&utf8[i], 1));
    }
  }
  return escaped;
}

std::string endStateJson(const EndStateInput& input) {
  JsonWriter json;
  json.beginObject();
  json.key("reason");
  json.value(host::endReasonName(input.run->reason()));
  json.key("steps");
  json.value(input.run->steps());
  json.key("time_ms");
  json.value(static_cast<uint64_t>(input.run->elapsed(input.nowTick)));
  if (const ScenarioDecoder* decoder = input.decoder) {
    const ScenarioReader& reader = decoder->reader();
    const VariableBank& vars = reader.variables();
    json.key("page");
    json.value(static_cast<uint64_t>(reader.currentPage()));
    json.key("position");
    json.value(static_cast<int64_t>(reader.position()));
    json.key("variables");
    writeValues(json, vars.page(0).values);
    json.key("arrays");
    json.beginObject();
    for (int p = 1; p < kPageCount; ++p) {
      if (vars.page(p).count() == 0) continue;
      json.key(std::to_string(p));
      writeValues(json, vars.page(p).values);
    }
    json.endObject();
    json.key("call_stack");
    json.value(hexBytes(decoder->callStack().bytes(), static_cast<size_t>(decoder->callStack().used())));
    const auto& host = decoder->hostWindow();
    json.key("title");
    json.rawString(sjisJsonContent(*input.codec, host.title()));
    json.key("text_advance");
    json.value(host.textAdvance());
    json.key("printed_text");
    json.beginArray();
    for (const auto& run : decoder->messages().printedRuns()) {
      json.rawString(sjisJsonContent(*input.codec, run));
    }
    json.endArray();
  }
  json.key("message_boxes");
  json.beginArray();
  if (input.boxes != nullptr) {
    for (const auto& box : *input.boxes) {
      json.beginObject();
      json.key("caption");
      json.value(box.caption);
      json.key("text");
      json.value(box.text);
      json.key("answer");
      json.value(platform::boxAnswerName(box.answer));
      json.endObject();
    }
  }
  json.endArray();
  json.endObject();
  json.newline();
  return json.text();
}

}  // namespace vantor::core
