// The per-game settings file, vantor36.ini: `key = value` lines (a line
// starting with '#' or ';' is a comment, as is a ';' or '#' after a blank
// in a value; a `[section]` line is allowed and ignored) with the keys soundfont, midi_gain, scale, filter, fullscreen,
// save_dir, font_gothic and font_mincho. The command line overrides it; it
// overrides what the window remembers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/run_options.h"

namespace vantor::core {

inline constexpr const char* kGameSettingsFileName = "vantor36.ini";

// Applies the keys of `text` to `options`; relative paths are taken from
// `directory` (the file's own folder). A line that cannot be used is left
// out and described in `warnings` as "NAME:LINE: what" (`name` is how the
// file is called in them).
void applyGameSettings(std::string_view text, const std::string& directory, const std::string& name,
                       RunOptions& options, std::vector<std::string>& warnings);

}  // namespace vantor::core
