/*
 * Reads the settings text line by line and stores each usable value in RunOptions.
 * applyGameSettings splits and cleans a line, and applyKey checks the value and sets the option,
 * or names the problem that becomes a warning. A bad line never stops the reading, and where a key
 * is repeated the last usable line wins.
 */
#include "core/game_settings.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace vantor::core {
namespace {

std::string_view trimmed(std::string_view text) {
  // Including '\r' lets files with Windows line ends work, as lines are split at '\n' alone.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The value without a comment after it: a ';' or '#' that follows a blank.
std::string_view withoutComment(std::string_view value) {
  // Starts at 1 because the character before the marker is examined. "5 ; loud" becomes "5", while
  // "a#1.sf2" stays whole.
  for (size_t i = 1; i < value.size(); ++i) {
    if ((value[i] == ';' || value[i] == '#') && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
      return trimmed(value.substr(0, i));
    }
  }
  return value;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Leaves `out` untouched when the word is not recognised.
bool parseBool(std::string_view text, bool& out) {
  const std::string v = lowered(text);
  if (v == "true" || v == "yes" || v == "on" || v == "1") {
    out = true;
    return true;
  }
  if (v == "false" || v == "no" || v == "off" || v == "0") {
    out = false;
    return true;
  }
  return false;
}

std::string pathIn(const std::string& directory, std::string_view value) {
  std::filesystem::path path{std::string(value)};
  // An absolute value is kept as it is. With directory "/games/a", the value "../b" ends up as
  // "/games/b", worked out from the text without touching the disk.
  if (path.is_relative() && !directory.empty()) path = std::filesystem::path(directory) / path;
  return path.lexically_normal().string();
}

// One key; false with `problem` set when its value cannot be used.
bool applyKey(const std::string& key, std::string_view value, const std::string& directory, RunOptions& options,
              std::string& problem) {
  if (key == "soundfont") {
    options.engine.soundFont = pathIn(directory, value);
  } else if (key == "save_dir") {
    options.engine.saveDirectory = pathIn(directory, value);
  } else if (key == "font_gothic") {
    options.fontGothic = pathIn(directory, value);
  } else if (key == "font_mincho") {
    options.fontMincho = pathIn(directory, value);
  } else if (key == "midi_gain") {
    const std::string text(value);
    char* end = nullptr;
    const double gain = std::strtod(text.c_str(), &end);
    // Requires the whole text to be a number, so "2x" fails. The range test is negated so that a
    // not-a-number, which fails every comparison, is refused too.
    if (text.empty() || *end != '\0' || !(gain >= 0.0 && gain <= 10.0)) {
      problem = "midi_gain takes a number from 0 to 10";
      return false;
    }
    options.engine.midiGain = gain;
  } else if (key == "scale") {
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (lowered(value) == "fit") {
      // Both branches set both fields, so a later scale line fully replaces an earlier one.
      options.scale = 0;
      options.fit = true;
    } else if (ec == std::errc() && end == value.data() + value.size() && n >= 1 && n <= 16) {
      options.scale = n;
      options.fit = false;
    } else {
      problem = "scale takes a number from 1 to 16, or fit";
      return false;
    }
  } else if (key == "filter") {
    const std::string v = lowered(value);
    if (v != "nearest" && v != "linear") {
      problem = "filter takes nearest or linear";
      return false;
    }
    options.linearFilter = v == "linear";
  } else if (key == "fullscreen") {
    bool on = false;
    if (!parseBool(value, on)) {
      problem = "fullscreen takes true or false";
      return false;
    }
    options.engine.fullScreen = on;
  } else {
    problem = "unknown key '" + key + "'";
    return false;
  }
  return true;
}

}  // namespace

void applyGameSettings(std::string_view text, const std::string& directory, const std::string& name,
                       RunOptions& options, std::vector<std::string>& warnings) {
  size_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // The last line may lack a '\n'; the rest then becomes empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so warnings show the number an editor
    // shows.
    ++number;
    if (line.empty() || line[0] == '#' || line[0] == ';' || (line.front() == '[' && line.back() == ']')) continue;
    const std::string where = name + ":" + std::to_string(number) + ": ";
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      warnings.push_back(where + "not a 'key = value' line (left out)");
      continue;
    }
    const std::string key = lowered(trimmed(line.substr(0, equals)));
    // Only the first '=' splits the line, so a value may contain others.
    const std::string_view value = withoutComment(trimmed(line.substr(equals + 1)));
    std::string problem;
    if (value.empty()) {
      warnings.push_back(where + key + " has no value (left out)");
    } else if (!applyKey(key, value, directory, options, problem)) {
      warnings.push_back(where + problem + " (left out)");
    }
  }
}

}  // namespace vantor::core
