// The names the screen capture proposes: "QUCG0000.BMP", "QUCG0001.BMP", …
// the first that no file in the current directory has.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace vantor::host {

// base + four upper-case hexadecimal digits of `number` + "." + extension.
std::string captureFileName(const std::string& base, unsigned number, const std::string& extension);

// The first name for 0, 1, … 65534 that cannot be opened for reading in the
// current directory. Nothing when all are taken, or when the name would not
// fit the system's 260 bytes.
std::optional<std::string> proposeCaptureName(platform::Files& files, const std::string& base,
                                              const std::string& extension);

}  // namespace vantor::host
