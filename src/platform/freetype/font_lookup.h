// Finding a font file by family through fontconfig.
#pragma once

#include <string>
#include <vector>

namespace vantor::platform {

// The file of the first of `families` that fontconfig really has (not a
// substitute), else the first installed file whose name is `fallbackFile`;
// empty when none is found.
std::string findFontFile(const std::vector<std::string>& families, const std::string& fallbackFile);

}  // namespace vantor::platform
