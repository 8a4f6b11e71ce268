/*
 * Turns JSON text into a tree of Json nodes by recursive descent, in one pass over a string_view.
 * parseJson starts a Parser on the text; value() looks at the next character and hands over to the
 * reader for that kind, and array() and object() call value() again for what they hold. The
 * readers share the position at_ and leave it just past what they accepted. A false return travels
 * up and becomes nullopt, so a half-filled tree never leaves parseJson.
 */
#include "tools/json_reader.h"

#include <cstdlib>

namespace vantor::tools {
namespace {

// Lookups that find nothing return a reference to this node, so it must outlive its callers. Being
// empty itself, it lets a chain such as doc["a"]["b"] end in null without a check at each step.
const Json kNull;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool value(Json& out) {
    skip();
    if (at_ >= text_.size()) return false;
    char c = text_[at_];
    if (c == '{') return object(out);
    if (c == '[') return array(out);
    if (c == '"') {
      out.kind = Json::Kind::String;
      return string(out.string);
    }
    if (literal("true")) {
      out.kind = Json::Kind::Bool;
      out.boolean = true;
      return true;
    }
    if (literal("false")) {
      out.kind = Json::Kind::Bool;
      return true;
    }
    // Nothing is set because a new Json is already Null; value() counts on being given a fresh
    // node.
    if (literal("null")) return true;
    return number(out);
  }

  bool finished() {
    skip();
    return at_ == text_.size();
  }

 private:
  void skip() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  bool number(Json& out) {
    std::string digits;
    while (at_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos) {
      digits += text_[at_++];
    }
    if (digits.empty()) return false;
    out.kind = Json::Kind::Number;
    out.number = std::strtod(digits.c_str(), nullptr);
    return true;
  }
  // Writes one to three bytes by the size of the code: 0xE9 is below 0x800 and becomes C3 A9,
  // while 0x20AC becomes E2 82 AC.
  static void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // Expects at_ on the opening quote, which both callers have checked, and appends to out. Input
  // that ends before the closing quote gives false.
  bool string(std::string& out) {
    ++at_;
    while (at_ < text_.size()) {
      char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      char e = text_[at_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (at_ + 4 > text_.size()) return false;
          unsigned code = static_cast<unsigned>(std::strtoul(std::string(text_.substr(at_, 4)).c_str(), nullptr, 16));
          at_ += 4;
          appendUtf8(out, code);
          break;
        }
        default: out += e;
      }
    }
    return false;
  }
  bool array(Json& out) {
    out.kind = Json::Kind::Array;
    ++at_;
    skip();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      Json item;
      if (!value(item)) return false;
      out.array.push_back(std::move(item));
      skip();
      if (at_ >= text_.size()) return false;
      if (text_[at_] == ']') {
        ++at_;
        return true;
      }
      // After a comma the loop demands another value, so "[1,]" fails: value() finds no digits at
      // the bracket.
      if (text_[at_++] != ',') return false;
    }
  }
  bool object(Json& out) {
    out.kind = Json::Kind::Object;
    ++at_;
    skip();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      skip();
      std::string key;
      if (at_ >= text_.size() || text_[at_] != '"' || !string(key)) return false;
      skip();
      if (at_ >= text_.size() || text_[at_++] != ':') return false;
      Json item;
      if (!value(item)) return false;
      // A repeated key replaces the earlier value.
      out.object[key] = std::move(item);
      skip();
      if (at_ >= text_.size()) return false;
      if (text_[at_] == '}') {
        ++at_;
        return true;
      }
      if (text_[at_++] != ',') return false;
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

const Json& Json::operator[](const std::string& key) const {
  auto it = object.find(key);
  return it == object.end() ? kNull : it->second;
}

const Json& Json::operator[](size_t index) const { return index < array.size() ? array[index] : kNull; }

std::optional<Json> parseJson(std::string_view text) {
  Parser parser(text);
  Json out;
  // Without finished(), "1 2" would pass as the number 1.
  if (!parser.value(out) || !parser.finished()) return std::nullopt;
  return out;
}

}  // namespace vantor::tools
