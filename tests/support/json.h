// The JSON reader, for checking end-state files in tests.
#pragma once

#include "tools/json_reader.h"

namespace vantor::testing {

using tools::Json;
using tools::parseJson;

}  // namespace vantor::testing
