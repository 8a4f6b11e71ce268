/*
 * Gathers what is left of a run (variables, strings, call stack, screen, printed text, message
 * boxes) into one JSON text. endStateJson drives the work and writes the keys in a fixed order
 * through a single JsonWriter, which the helpers continue, so each helper must leave its arrays
 * and objects closed. The decoder is only read. Script text is Shift-JIS and passes through
 * sjisJsonContent before it is written as raw string content.
 */
#include "core/end_state.h"

#include <cstdio>

#include "core/json_writer.h"
#include "core/scenario_decoder.h"

namespace vantor::core {
namespace {

// Writes two lower-case digits a byte, high half first, so 0x8A becomes "8a"; a size of 0 gives an
// empty string.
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
  // The cast picks one of JsonWriter's number overloads; a plain uint16_t would convert equally
  // well to several of them and not compile.
  for (uint16_t v : values) json.value(static_cast<uint64_t>(v));
  json.endArray();
}

// The 256 colours as colour reads give them (back table in back mode),
// and the screen's size, depth and visible rectangle; zeros before any
// screen exists.
void writeScreen(JsonWriter& json, const graphics::GraphicsContext* context) {
  json.key("palette");
  json.beginArray();
  for (int i = 0; i < graphics::PaletteState::kEntries; ++i) {
    // The lowest byte is written first, so a colour of 0x00112233 comes out as [51, 34, 17].
    uint32_t colour = context != nullptr ? context->palette().getColour(i) : 0;
    json.beginArray();
    json.value(static_cast<uint64_t>(colour & 0xFF));
    json.value(static_cast<uint64_t>(colour >> 8 & 0xFF));
    json.value(static_cast<uint64_t>(colour >> 16 & 0xFF));
    json.endArray();
  }
  json.endArray();
  graphics::Rect visible;
  int width = 0;
  int height = 0;
  int depth = 0;
  // A context whose screen has depth 0 counts as having no screen and keeps the zeros, although
  // its palette has already been written above.
  if (context != nullptr && context->screen().depth() != 0) {
    const graphics::ScreenSurface& screen = context->screen();
    width = screen.width();
    height = screen.height();
    depth = screen.depth();
    visible = screen.visibleRect();
  }
  json.key("screen");
  json.beginObject();
  json.key("width");
  json.value(static_cast<int64_t>(width));
  json.key("height");
  json.value(static_cast<int64_t>(height));
  json.key("depth");
  json.value(static_cast<int64_t>(depth));
  json.key("visible");
  json.beginArray();
  for (int edge : {visible.left, visible.top, visible.right, visible.bottom}) json.value(static_cast<int64_t>(edge));
  json.endArray();
  json.endObject();
}

// FNV-1a, 64 bits.
class Digest {
 public:
  void add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The xor comes before the multiplication, which is what makes this the 1a form; the product
    // wraps modulo 2^64.
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ULL;
  }
  void addNumber(uint64_t value) {
    uint8_t bytes[8];
    // Shifting takes the lowest byte first on any machine, so the digest does not depend on the
    // host's byte order.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    add(bytes, sizeof bytes);
  }
  void addValues(const std::vector<uint16_t>& values) {
    // The length goes in first so that lists cannot run together: {1} followed by {2} hashes other
    // bytes than {1, 2}.
    addNumber(values.size());
    for (uint16_t v : values) {
      const uint8_t bytes[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
      add(bytes, 2);
    }
  }
  std::string hex() const {
    // Sixteen digits and the terminating zero; the zero padding keeps the digest at a fixed width.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash_));
    return buffer;
  }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Everything the game can branch on later: the variables, the array pages,
// the string variables and the call stack.
std::string variablesDigest(const ScenarioDecoder& decoder) {
  const script::ScenarioReader& reader = decoder.reader();
  const script::VariableBank& vars = reader.variables();
  Digest digest;
  digest.addValues(vars.page(0).values);
  for (int p = 1; p < script::kPageCount; ++p) {
    // Pages with no values are passed over, and the page number is hashed for the others, so the
    // same values on page 3 and on page 4 give different digests.
    if (vars.page(p).count() == 0) continue;
    digest.addNumber(static_cast<uint64_t>(p));
    digest.addValues(vars.page(p).values);
  }
  // The count and each length fix the borders between strings; without them "ab", "c" and "a",
  // "bc" would feed in the same text bytes.
  digest.addNumber(reader.strings().size());
  for (const auto& text : reader.strings()) {
    digest.addNumber(text.size());
    digest.add(text.data(), text.size());
  }
  digest.addNumber(static_cast<uint64_t>(decoder.callStack().used()));
  // Only the used part of the stack is hashed, so leftovers beyond it cannot change the digest.
  digest.add(decoder.callStack().bytes(), static_cast<size_t>(decoder.callStack().used()));
  return digest.hex();
}

// The command the run was in when it ended, as two bytes (the second 0
// when there is none); false when no command of the current page is known.
bool lastCommand(const ScenarioDecoder& decoder, uint8_t& first, uint8_t& second) {
  const CommandCoverage& coverage = decoder.coverage();
  const script::ScenarioReader& reader = decoder.reader();
  // The recorded position belongs to the page it was recorded on, while byteAt reads the current
  // page; after a page change the two must not be combined.
  if (!coverage.anyRecorded() || coverage.lastPage() != reader.currentPage()) return false;
  if (!reader.byteAt(coverage.lastAt(), first)) return false;
  // The position is widened before 1 is added, so the sum cannot overflow a narrower type. A
  // command in the page's last byte gets 0 as its second byte.
  if (!reader.byteAt(int64_t{coverage.lastAt()} + 1, second)) second = 0;
  return true;
}

// The run ended inside a selection menu: its ']' was the last command, it
// still holds its items, and no text was waiting for a full page's key
// (that wait comes before the next command is dispatched).
bool endedInMenu(const ScenarioDecoder& decoder) {
  uint8_t first = 0;
  uint8_t second = 0;
  return decoder.pendingText().empty() && lastCommand(decoder, first, second) && first == ']' &&
         decoder.selectionWindow().itemCount() > 0;
}

}  // namespace

// Tests the menu first, since a ']' would otherwise fall through to "key". Pending text is tested
// before the command bytes because the last recorded command is then one that came before the
// wait: with text pending after an 'MI', the answer is "key", not "text".
const char* waitingFor(const ScenarioDecoder& decoder) {
  if (endedInMenu(decoder)) return "menu";
  uint8_t first = 0;
  uint8_t second = 0;
  if (!decoder.pendingText().empty() || !lastCommand(decoder, first, second)) return "key";
  if (first == 'M' && (second == 'I' || second == 'J')) return "text";
  if (first == 'N' && second == 'I') return "number";
  return "key";
}

namespace {

// Meant to be called only once endedInMenu has held, because page and position are taken from the
// last recorded command, which is then the ']' itself and not the place the reader has moved on
// to.
void writeMenu(JsonWriter& json, const ScenarioDecoder& decoder, platform::TextCodec& codec) {
  json.key("menu");
  json.beginObject();
  json.key("items");
  json.beginArray();
  for (const auto& item : decoder.selectionWindow().itemTexts) json.rawString(sjisJsonContent(codec, item));
  json.endArray();
  json.key("chosen_by");
  json.value("keys");
  json.key("page");
  json.value(static_cast<uint64_t>(decoder.coverage().lastPage()));
  json.key("position");
  json.value(static_cast<int64_t>(decoder.coverage().lastAt()));
  json.endObject();
}

}  // namespace

std::string sjisJsonContent(platform::TextCodec& codec, const std::string& sjis) {
  std::string utf8 = codec.toUtf8(sjis, [](std::string& out, uint8_t byte) {
    // 0xFF never occurs in UTF-8, so it marks the byte that follows as one
    // that did not convert; the mark is replaced after escaping.
    out += '\xFF';
    out += static_cast<char>(byte);
  });
  std::string escaped;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\xFF' && i + 1 < utf8.size()) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<uint8_t>(utf8[i + 1]));
      escaped += buffer;
      ++i;
    } else {
      // Escaping byte by byte is enough, since escapeInto looks at single bytes and copies those
      // of multi-byte characters unchanged.
      JsonWriter::escapeInto(escaped, std::string_view(&utf8[i], 1));
    }
  }
  return escaped;
}

// `run` must be set, and `codec` too whenever there is a decoder, as both are used without a test;
// the decoder, the boxes and the answers may each be null.
std::string endStateJson(const EndStateInput& input) {
  JsonWriter json;
  json.beginObject();
  json.key("reason");
  json.value(host::endReasonName(input.run->reason()));
  json.key("steps");
  json.value(input.run->steps());
  json.key("time_ms");
  json.value(static_cast<uint64_t>(input.run->elapsed(input.nowTick)));
  // Without a decoder the keys from "page" to "waiting_for" are missing altogether, so a reader of
  // the JSON has to allow for their absence.
  if (const ScenarioDecoder* decoder = input.decoder) {
    const script::ScenarioReader& reader = decoder->reader();
    const script::VariableBank& vars = reader.variables();
    json.key("page");
    json.value(static_cast<uint64_t>(reader.currentPage()));
    json.key("position");
    json.value(static_cast<int64_t>(reader.position()));
    json.key("variables");
    writeValues(json, vars.page(0).values);
    json.key("variables_digest");
    json.value(variablesDigest(*decoder));
    json.key("arrays");
    json.beginObject();
    for (int p = 1; p < script::kPageCount; ++p) {
      // Skips the same pages as variablesDigest, so the arrays listed here are the ones that were
      // hashed.
      if (vars.page(p).count() == 0) continue;
      json.key(std::to_string(p));
      writeValues(json, vars.page(p).values);
    }
    json.endObject();
    json.key("strings");
    json.beginArray();
    for (const auto& text : reader.strings()) json.rawString(sjisJsonContent(*input.codec, text));
    json.endArray();
    // The same strings again as exact bytes: in the readable form a byte that did not convert
    // looks like an ordinary character with that number.
    json.key("strings_hex");
    json.beginArray();
    for (const auto& text : reader.strings()) {
      json.value(hexBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    json.endArray();
    json.key("call_stack");
    json.value(hexBytes(decoder->callStack().bytes(), static_cast<size_t>(decoder->callStack().used())));
    writeScreen(json, decoder->graphics());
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
    json.key("text_overflows");
    json.beginArray();
    for (const text::RunOverflow& o : decoder->messages().overflowedRuns()) {
      json.beginObject();
      json.key("run");
      json.value(static_cast<uint64_t>(o.run));
      json.key("right");
      json.value(static_cast<int64_t>(o.right));
      json.key("limit");
      json.value(static_cast<int64_t>(o.limit));
      json.endObject();
    }
    json.endArray();
    // Depends on the decoder's state alone, so a menu can be listed whatever the reason for the
    // end, while "waiting_for" is tied to the script being used up.
    if (endedInMenu(*decoder)) writeMenu(json, *decoder, *input.codec);
    if (input.run->reason() == host::EndReason::ScriptExhausted) {
      json.key("waiting_for");
      json.value(waitingFor(*decoder));
    }
  }
  // A missing key means the run was not asked to answer; an empty array means it was, but no lines
  // were given.
  if (input.answered != nullptr) {
    json.key("answered");
    json.beginArray();
    for (const std::string& line : *input.answered) json.value(line);
    json.endArray();
  }
  // Stands outside the decoder block so that boxes shown during a failed start-up are still
  // reported; with no list the array is written empty.
  json.key("message_boxes");
  json.beginArray();
  if (input.boxes != nullptr) {
    for (const auto& box : *input.boxes) {
      json.beginObject();
      json.key("caption");
      // Box texts go in without the codec, unlike the script's own strings.
      json.value(box.caption);
      json.key("text");
      json.value(box.text);
      json.key("answer");
      json.value(platform::boxAnswerName(box.answer));
      if (!box.detail.empty()) {
        json.key("detail");
        json.value(box.detail);
      }
      json.endObject();
    }
  }
  json.endArray();
  json.endObject();
  json.newline();
  return json.text();
}

}  // namespace vantor::core
