/*
 * Keeps one flag per command position for each page, and turns the flags into ascending lists and
 * then JSON.
 */
#include "core/command_coverage.h"

#include "core/json_writer.h"

namespace vantor::core {

void CommandCoverage::mark(uint32_t page, int32_t at) {
  if (at < 0) return;
  // The pointer stays valid while other pages are added, because a std::map does not move its
  // entries.
  if (cached_ == nullptr || cachedPage_ != page) {
    cached_ = &ran_[page];
    cachedPage_ = page;
  }
  const auto index = static_cast<size_t>(at);
  // Position 5 on an empty page grows the vector to 6 flags, all false until the last is set.
  if (index >= cached_->size()) cached_->resize(index + 1, false);
  (*cached_)[index] = true;
}

std::map<uint32_t, std::vector<int32_t>> CommandCoverage::positions() const {
  std::map<uint32_t, std::vector<int32_t>> out;
  for (const auto& [page, ran] : ran_) {
    std::vector<int32_t>& list = out[page];
    for (size_t i = 0; i < ran.size(); ++i) {
      if (ran[i]) list.push_back(static_cast<int32_t>(i));
    }
  }
  return out;
}

std::string CommandCoverage::json() const {
  JsonWriter json;
  json.beginObject();
  for (const auto& [page, list] : positions()) {
    json.key(std::to_string(page));
    json.beginArray();
    for (int32_t at : list) json.value(static_cast<int64_t>(at));
    json.endArray();
  }
  json.endObject();
  json.newline();
  return json.text();
}

}  // namespace vantor::core
