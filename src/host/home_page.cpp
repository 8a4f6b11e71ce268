/*
 * Reads a web address out of the text of a link file. The text is taken line by line without
 * copying, the first line whose key is "url" decides, and its value is returned only if it passes
 * the address check.
 */
#include "host/home_page.h"

#include <cctype>

namespace vantor::host {
namespace {

// `prefix` must be in lower case, since only `text` is folded.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The carriage return is trimmed at the end so that lines ending in CR LF work.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool isWebAddress(std::string_view address) {
  size_t rest = 0;
  if (startsWithNoCase(address, "https://")) rest = 8;
  else if (startsWithNoCase(address, "http://")) rest = 7;
  else return false;
  if (rest >= address.size() || address[rest] == '/') return false;
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::optional<std::string> linkFileAddress(std::string_view contents) {
  while (!contents.empty()) {
    const size_t end = contents.find('\n');
    std::string_view line = trimmed(contents.substr(0, end));
    // The rest is moved on before any `continue`, so each round consumes a line and the loop ends.
    contents = end == std::string_view::npos ? std::string_view() : contents.substr(end + 1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trimmed(line.substr(0, equals));
    if (key.size() != 3 || !startsWithNoCase(key, "url")) continue;
    std::string_view address = trimmed(line.substr(equals + 1));
    if (isWebAddress(address)) return std::string(address);
    // A "url" line with an unusable address ends the search; later lines are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vantor::host
