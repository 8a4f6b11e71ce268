#include "platform/posix/registry_file.h"

#include <cstdio>
#include <cstdlib>

#include "platform/posix/atomic_file.h"
#include "platform/posix/case_match.h"
#include "platform/posix/codec.h"

namespace vantor::platform {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER\\";
constexpr char kHexDigits[] = "0123456789abcdef";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Shift-JIS to the file's UTF-8. Bytes without a Unicode form are marked
// by 0xFF (which never occurs in UTF-8) followed by the byte itself.
std::string markedUtf8(TextCodec& codec, const std::string& sjis) {
  return codec.toUtf8(sjis, [](std::string& out, uint8_t byte) {
    out += '\xFF';
    out += static_cast<char>(byte);
  });
}

void appendHexByte(std::string& out, uint8_t byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

// A quoted name or string: \\ and \" escaped, unconvertible bytes as \xHH.
std::string quote(TextCodec& codec, const std::string& sjis) {
  const std::string marked = markedUtf8(codec, sjis);
  std::string out = "\"";
  for (size_t i = 0; i < marked.size(); ++i) {
    const char c = marked[i];
    if (c == '\xFF' && i + 1 < marked.size()) {
      out += "\\x";
      appendHexByte(out, static_cast<uint8_t>(marked[++i]));
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A key name in a section header: unconvertible bytes, and '%' itself, as %HH.
std::string headerName(TextCodec& codec, const std::string& sjis) {
  const std::string marked = markedUtf8(codec, sjis);
  std::string out;
  for (size_t i = 0; i < marked.size(); ++i) {
    const char c = marked[i];
    if ((c == '\xFF' && i + 1 < marked.size()) || c == '%') {
      out += '%';
      appendHexByte(out, static_cast<uint8_t>(c == '%' ? c : marked[++i]));
    } else {
      out += c;
    }
  }
  return out;
}

// Turns text read from the file back into Shift-JIS: runs of UTF-8 go
// through the codec, `raw` bytes are taken as they are.
class SjisBuilder {
 public:
  explicit SjisBuilder(TextCodec& codec) : codec_(codec) {}
  void text(char c) { pending_ += c; }
  bool raw(uint8_t byte) {
    if (!flush()) return false;
    out_ += static_cast<char>(byte);
    return true;
  }
  std::optional<std::string> finish() {
    if (!flush()) return std::nullopt;
    return out_;
  }

 private:
  bool flush() {
    if (pending_.empty()) return true;
    auto sjis = codec_.fromUtf8(pending_);
    if (!sjis) return false;
    out_ += *sjis;
    pending_.clear();
    return true;
  }
  TextCodec& codec_;
  std::string pending_;
  std::string out_;
};

// Parses a quoted string starting at line[pos] == '"'; leaves pos after
// the closing quote.
std::optional<std::string> unquote(TextCodec& codec, std::string_view line, size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  SjisBuilder builder(codec);
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return builder.finish();
    }
    if (c != '\\') {
      builder.text(c);
      continue;
    }
    if (++pos >= line.size()) return std::nullopt;
    const char escaped = line[pos];
    if (escaped == '\\' || escaped == '"') {
      builder.text(escaped);
    } else if (escaped == 'x' && pos + 2 < line.size() && hexValue(line[pos + 1]) >= 0 && hexValue(line[pos + 2]) >= 0) {
      if (!builder.raw(static_cast<uint8_t>(hexValue(line[pos + 1]) << 4 | hexValue(line[pos + 2])))) return std::nullopt;
      pos += 2;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::string> parseHeaderName(TextCodec& codec, std::string_view text) {
  SjisBuilder builder(codec);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      builder.text(text[i]);
      continue;
    }
    if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) return std::nullopt;
    if (!builder.raw(static_cast<uint8_t>(hexValue(text[i + 1]) << 4 | hexValue(text[i + 2])))) return std::nullopt;
    i += 2;
  }
  return builder.finish();
}

std::optional<uint32_t> parseDword(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    const int digit = hexValue(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

std::optional<std::vector<uint8_t>> parseHex(std::string_view text) {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos == text.size()) break;
    if (pos + 1 >= text.size() || hexValue(text[pos]) < 0 || hexValue(text[pos + 1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(hexValue(text[pos]) << 4 | hexValue(text[pos + 1])));
    pos += 2;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos < text.size()) {
      if (text[pos] != ',') return std::nullopt;
      ++pos;
    }
  }
  return bytes;
}

// Folds ASCII letters only, leaving both bytes of two-byte characters
// alone (a trail byte may look like a letter).
std::string foldSjis(std::string_view sjis) {
  std::string out(sjis);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<uint8_t>(out[i]);
    if (isSjisLead(byte)) ++i;
    else if (byte >= 'A' && byte <= 'Z') out[i] = static_cast<char>(byte - 'A' + 'a');
  }
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

RegistryFile::RegistryFile(std::string directory, TextCodec& codec)
    : directory_(std::move(directory)),
      path_(directory_.empty() ? "" : directory_ + (directory_.back() == '/' ? "" : "/") + "registry.reg"),
      codec_(codec) {
  load();
}

void RegistryFile::load() {
  if (path_.empty()) return;
  std::FILE* file = std::fopen(path_.c_str(), "rb");
  if (!file) return;
  std::string content;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
  std::fclose(file);

  // Logical lines: a line ending in '\' continues on the next (long hex values).
  std::vector<std::string> lines;
  std::string logical;
  size_t start = 0;
  while (start <= content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string_view line = trim(std::string_view(content).substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.back() == '\\' && line.find("=hex:") != std::string_view::npos) {
      logical += line.substr(0, line.size() - 1);
      continue;
    }
    if (!logical.empty()) {
      logical += line;
      lines.push_back(std::move(logical));
      logical.clear();
    } else {
      lines.emplace_back(line);
    }
  }
  if (!logical.empty()) lines.push_back(std::move(logical));

  Key* current = nullptr;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';' || line == kHeader) continue;
    if (line.front() == '[') {
      current = nullptr;
      if (line.back() != ']') continue;
      std::string_view inside = std::string_view(line).substr(1, line.size() - 2);
      if (inside.size() <= kRoot.size() || !equalsIgnoringAsciiCase(inside.substr(0, kRoot.size()), kRoot)) continue;
      auto name = parseHeaderName(codec_, inside.substr(kRoot.size()));
      if (!name) continue;
      Key& key = keys_[foldSjis(*name)];
      if (key.name.empty()) key.name = *name;
      current = &key;
      continue;
    }
    if (!current || line.front() != '"') continue;
    size_t pos = 0;
    auto name = unquote(codec_, line, pos);
    if (!name || pos >= line.size() || line[pos] != '=') continue;
    std::string_view data = trim(std::string_view(line).substr(pos + 1));
    std::optional<Value> value;
    if (!data.empty() && data.front() == '"') {
      size_t dataPos = 0;
      auto text = unquote(codec_, data, dataPos);
      if (text && dataPos == data.size()) value = *text;
    } else if (data.substr(0, 6) == "dword:") {
      if (auto number = parseDword(data.substr(6))) value = *number;
    } else if (data.substr(0, 4) == "hex:") {
      if (auto bytes = parseHex(data.substr(4))) value = *bytes;
    }
    if (!value) continue;
    current->values[foldSjis(*name)] = NamedValue{*name, std::move(*value)};
  }
}

bool RegistryFile::save() {
  if (path_.empty()) return true;  // no file: kept in memory
  std::string out(kHeader);
  out += "\n";
  for (const auto& [folded, key] : keys_) {
    out += "\n[";
    out += kRoot;
    out += headerName(codec_, key.name);
    out += "]\n";
    for (const auto& [foldedName, named] : key.values) {
      out += quote(codec_, named.name);
      out += '=';
      if (const auto* number = std::get_if<uint32_t>(&named.value)) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", *number);
        out += digits;
      } else if (const auto* text = std::get_if<std::string>(&named.value)) {
        out += quote(codec_, *text);
      } else {
        out += "hex:";
        const auto& bytes = std::get<std::vector<uint8_t>>(named.value);
        for (size_t i = 0; i < bytes.size(); ++i) {
          if (i) out += ',';
          appendHexByte(out, bytes[i]);
        }
      }
      out += '\n';
    }
  }
  if (!makeDirectories(directory_, 0700)) return false;
  return writeFileAtomically(path_, out, 0600);
}

bool RegistryFile::openKey(const std::string& key, bool* existed) {
  if (key.empty()) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  const std::string folded = foldSjis(key);
  const bool found = keys_.count(folded) != 0;
  if (existed) *existed = found;
  if (!found) {
    keys_[folded].name = key;
    save();  // keys that are touched exist from now on, as in the registry
  }
  return true;
}

const RegistryFile::Value* RegistryFile::find(const std::string& key, const std::string& name) {
  auto k = keys_.find(foldSjis(key));
  if (k == keys_.end()) return nullptr;
  auto v = k->second.values.find(foldSjis(name));
  return v == k->second.values.end() ? nullptr : &v->second.value;
}

std::optional<uint32_t> RegistryFile::readNumber(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  const Value* value = find(key, name);
  if (!value) return std::nullopt;
  if (const auto* number = std::get_if<uint32_t>(value)) return *number;
  return std::nullopt;
}

std::optional<std::string> RegistryFile::readString(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  const Value* value = find(key, name);
  if (!value) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(value)) return *text;
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> RegistryFile::readBytes(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  const Value* value = find(key, name);
  if (!value) return std::nullopt;
  if (const auto* bytes = std::get_if<std::vector<uint8_t>>(value)) return *bytes;
  return std::nullopt;
}

bool RegistryFile::write(const std::string& key, const std::string& name, Value value) {
  if (key.empty()) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  Key& entry = keys_[foldSjis(key)];
  if (entry.name.empty()) entry.name = key;
  auto& slot = entry.values[foldSjis(name)];
  if (slot.name.empty()) slot.name = name;
  slot.value = std::move(value);
  return save();
}

bool RegistryFile::writeNumber(const std::string& key, const std::string& name, uint32_t value) {
  return write(key, name, value);
}

bool RegistryFile::writeString(const std::string& key, const std::string& name, const std::string& value) {
  return write(key, name, value);
}

bool RegistryFile::writeBytes(const std::string& key, const std::string& name, const std::vector<uint8_t>& value) {
  return write(key, name, value);
}

}  // namespace vantor::platform
