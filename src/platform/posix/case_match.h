// Looking up directory entries ignoring ASCII case, as game files copied
// from their discs keep whatever case the copy gave them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantor::platform {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
std::string foldAsciiCase(std::string_view text);

// The name of the entry of `directory` that is `name`: the exact name when
// it exists, else the first (in byte order) whose name matches ignoring
// ASCII case; nullopt when none matches or the directory cannot be read.
std::optional<std::string> findEntryIgnoringCase(const std::string& directory, const std::string& name);

}  // namespace vantor::platform
