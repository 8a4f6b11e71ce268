// A small JSON reader, for the end states, coverage files and reports
// that the tools and the tests read.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::tools {

struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::map<std::string, Json> object;

  const Json& operator[](const std::string& key) const;
  const Json& operator[](size_t index) const;
  bool has(const std::string& key) const { return object.count(key) != 0; }
  long long integer() const { return static_cast<long long>(number); }
};

// nullopt when `text` is not one JSON value.
std::optional<Json> parseJson(std::string_view text);

}  // namespace vantor::tools
