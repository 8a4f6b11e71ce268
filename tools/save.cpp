// vantor-tool save dump: a save file as JSON, every part under its name:
// identification, version, state area (the two windows' settings and
// slots, page and position), table of contents, blocks (call stack,
// strings, variable pages), end mark and tail.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive/save_format.h"
#include "core/end_state.h"
#include "core/json_writer.h"
#include "platform/cp932_codec.h"
#include "tools/verbs.h"

namespace vantor::tools {
namespace {

using archive::SaveBlock;
using archive::SaveFile;
using core::JsonWriter;

constexpr const char* kUsage =
    "usage: vantor-tool save dump SAVEFILE\n"
    "  dump   the save file as JSON: identification, version, state_area (selection_window,\n"
    "         message_window: fontSize, textColour, fillColour, frameColour and 128 slots as\n"
    "         [left, top, width, height]; page, position), table_of_contents (file offsets),\n"
    "         blocks (call_stack as hex, strings as UTF-8 and hex, variable_pages with their\n"
    "         values), end_mark (offset, present) and tail (the bytes behind the end mark)\n"
    "Exit status: 0 done, 1 the file could not be read or is no save file, 2 bad usage.\n";

int usageError(const char* message) {
  std::fprintf(stderr, "save: %s\n%s", message, kUsage);
  return 2;
}

// An empty optional means the file could not be opened or a read broke off. An empty file gives an
// empty vector instead, so readSaveFile is left to judge it.
std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Two lowercase digits for each byte, high half first and without separators: the bytes 0x0A 0xFF
// give "0aff".
std::string hex(std::span<const uint8_t> bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The uint64_t parameter lets one helper take the byte, 16-bit and size fields alike, since
// unsigned values widen into it without loss.
void number(JsonWriter& json, const char* key, uint64_t value) {
  json.key(key);
  json.value(value);
}

// Reads settings[0] to settings[3] in that fixed order, so the caller must pass a pointer with
// four bytes behind it. Each slot is written, whatever it holds, so that an entry's place in the
// array is its slot number.
void window(JsonWriter& json, const char* name, const uint8_t* settings,
            const std::array<archive::SaveSlotEntry, archive::kSavedWindowSlots>& slots) {
  json.key(name);
  json.beginObject();
  number(json, "fontSize", settings[0]);
  number(json, "textColour", settings[1]);
  number(json, "fillColour", settings[2]);
  number(json, "frameColour", settings[3]);
  json.key("slots");
  json.beginArray();
  for (const archive::SaveSlotEntry& s : slots) {
    json.beginArray();
    for (uint16_t v : {s.left, s.top, s.width, s.height}) json.value(uint64_t{v});
    json.endArray();
  }
  json.endArray();
  json.endObject();
}

void blockHeader(JsonWriter& json, const SaveBlock& block) {
  number(json, "offset", block.offset);
  number(json, "length", block.length);
}

// The call stack and the strings are optional, and their keys are left out when the block is
// absent. variable_pages is written in either case, as an empty array if no page is there.
void blocks(JsonWriter& json, const SaveFile& file, platform::TextCodec& codec) {
  json.key("blocks");
  json.beginObject();
  if (file.callStack) {
    json.key("call_stack");
    json.beginObject();
    blockHeader(json, *file.callStack);
    json.key("data");
    json.value(hex(file.callStack->data));
    json.endObject();
  }
  if (file.strings) {
    json.key("strings");
    json.beginObject();
    blockHeader(json, *file.strings);
    number(json, "count", file.strings->second);
    // For this block the field called second is the number of strings, and readSaveStrings needs
    // it to take the data apart.
    const std::vector<std::string> strings = archive::readSaveStrings(*file.strings, file.strings->second);
    json.key("strings");
    json.beginArray();
    // This array and strings_hex are filled from the same vector in the same order, so equal
    // indices speak of the same string. The hex form keeps the exact bytes behind the converted
    // text.
    for (const std::string& s : strings) json.rawString(core::sjisJsonContent(codec, s));
    json.endArray();
    json.key("strings_hex");
    json.beginArray();
    for (const std::string& s : strings) json.value(hex({reinterpret_cast<const uint8_t*>(s.data()), s.size()}));
    json.endArray();
    json.endObject();
  }
  json.key("variable_pages");
  json.beginArray();
  for (size_t p = 0; p < file.pages.size(); ++p) {
    // Absent pages leave no gap in the array, so an entry's index is not its page number; the page
    // key carries that.
    if (!file.pages[p]) continue;
    const SaveBlock& block = *file.pages[p];
    json.beginObject();
    number(json, "page", p);
    blockHeader(json, block);
    number(json, "second", block.second);
    json.key("values");
    json.beginArray();
    // Values are 16 bits, low byte first: the bytes 34 12 (hex) give 0x1234, printed as 4660. The
    // condition asks for both bytes of a pair, so an odd byte at the end is left out instead of
    // being read past the data.
    for (size_t i = 0; 2 * i + 1 < block.data.size(); ++i) json.value(uint64_t(block.data[2 * i] | block.data[2 * i + 1] << 8));
    json.endArray();
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

// The size is that of the whole file in bytes; it is needed beside the parsed file to work out how
// long the tail is.
std::string dumpJson(const SaveFile& file, size_t size, platform::TextCodec& codec) {
  JsonWriter json;
  json.beginObject();
  json.key("identification");
  json.rawString(core::sjisJsonContent(codec, file.identification));
  number(json, "version", file.version);
  number(json, "size", size);

  json.key("state_area");
  json.beginObject();
  window(json, "selection_window", file.state.settings.data(), file.state.selectionSlots);
  // Both windows share one settings array: the first four bytes belong to the selection window,
  // the next four to the message window.
  window(json, "message_window", file.state.settings.data() + 4, file.state.messageSlots);
  number(json, "page", file.state.page);
  number(json, "position", file.state.position);
  json.endObject();

  json.key("table_of_contents");
  json.beginObject();
  number(json, "call_stack", file.contents.callStack);
  number(json, "strings", file.contents.strings);
  json.key("variable_pages");
  json.beginObject();
  for (size_t p = 0; p < file.contents.pages.size(); ++p) {
    // A zero offset is taken as no entry for the page. The others are keyed by page number, so
    // skipping some does not renumber the rest.
    if (file.contents.pages[p] == 0) continue;
    json.key(std::to_string(p));
    json.value(uint64_t{file.contents.pages[p]});
  }
  json.endObject();
  json.endObject();

  blocks(json, file, codec);

  json.key("end_mark");
  json.beginObject();
  number(json, "offset", file.endMarkOffset);
  json.key("present");
  json.value(file.endMarkPresent);
  json.endObject();
  // The size of the end mark is added whether or not the mark is present, so the tail starts at
  // the same place in both cases.
  const uint64_t tailStart = file.endMarkOffset + archive::kSaveEndMarkSize;
  json.key("tail");
  json.beginObject();
  number(json, "offset", tailStart);
  // The subtraction is unsigned and would wrap round in a file that ends early: size 100 with a
  // tail start of 104 must give 0, not a huge length.
  number(json, "length", size > tailStart ? size - tailStart : 0);
  json.endObject();
  json.endObject();
  json.newline();
  return json.text();
}

}  // namespace

// argv[0] is not looked at; argv[1] must be dump and argv[2] is the file. A help option wins
// wherever it stands, as the loop runs before the arguments are checked.
int runSave(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (argc != 3 || std::strcmp(argv[1], "dump") != 0) return usageError("expected: dump SAVEFILE");
  const auto bytes = readFile(argv[2]);
  if (!bytes) {
    std::fprintf(stderr, "save: cannot read %s\n", argv[2]);
    return 1;
  }
  SaveFile file;
  // Nothing goes to standard output until the file has been parsed, so a failure leaves a message
  // on standard error and no half-written JSON.
  if (archive::SaveFault fault = archive::readSaveFile(*bytes, file); fault != archive::SaveFault::None) {
    std::fprintf(stderr, "save: %s is no save file: %s\n", argv[2], archive::saveFaultName(fault));
    return 1;
  }
  platform::Cp932Codec codec;
  std::fputs(dumpJson(file, bytes->size(), codec).c_str(), stdout);
  return 0;
}

}  // namespace vantor::tools
