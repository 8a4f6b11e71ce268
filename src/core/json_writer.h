// A small streaming JSON writer for the end state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::core {

class JsonWriter {
 public:
  void beginObject() { separate(); out_ += '{'; first_ = true; }
  void endObject() { out_ += '}'; first_ = false; }
  void beginArray() { separate(); out_ += '['; first_ = true; }
  void endArray() { out_ += ']'; first_ = false; }
  void key(std::string_view name) {
    separate();
    appendString(name);
    out_ += ':';
    first_ = true;
  }
  void value(std::string_view text) { separate(); appendString(text); }
  void value(const char* text) { value(std::string_view(text)); }
  void value(uint64_t number) { separate(); out_ += std::to_string(number); }
  void value(int64_t number) { separate(); out_ += std::to_string(number); }
  void value(bool flag) { separate(); out_ += flag ? "true" : "false"; }
  // Text that is already valid JSON string content (escapes included).
  void rawString(std::string_view escaped) {
    separate();
    out_ += '"';
    out_ += escaped;
    out_ += '"';
  }
  void newline() { out_ += '\n'; }
  const std::string& text() const { return out_; }

  // Escapes UTF-8 text for a JSON string.
  static void escapeInto(std::string& out, std::string_view text);

 private:
  void separate() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  void appendString(std::string_view text) {
    out_ += '"';
    escapeInto(out_, text);
    out_ += '"';
  }

  std::string out_;
  bool first_ = true;
};

}  // namespace vantor::core
