// Whether the message text of a listing fits its window line: a walk of
// each page in order that follows the message window's slots, cursor and
// font size where the scenario sets them with constants, and measures
// text as the message window draws it (converted to full width, a
// two-byte character one font size wide, a one-byte character half).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "testkit/scenario_disassembler.h"

namespace vantor::tools {

struct LineOverflow {
  int page = 0;
  size_t offset = 0;   // the text run that goes past the edge
  int right = 0;       // where the line ends, in pixels
  int limit = 0;       // the slot's right edge
  int fontSize = 0;
};

std::vector<LineOverflow> findOverflows(const std::vector<testkit::ListingLine>& lines);

}  // namespace vantor::tools
