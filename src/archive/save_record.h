// What a save writes and a load restores, and the two operations on a
// save file's bytes: the rewrite a save makes of the old file, and the
// load of a file's parts into a record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/save_format.h"

namespace vantor::archive {

// A text window slot with inclusive bounds.
struct SaveSlotRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct SavePage {
  bool inUse = false;
  std::vector<uint16_t> values;
};

struct SaveRecord {
  // fontSize (low 8 bits), textColour, fillColour, frameColour of the
  // selection window, then of the message window.
  std::array<uint8_t, 8> settings{};
  // The windows' slots; at most the first 128 are stored.
  std::vector<SaveSlotRect> selectionSlots;
  std::vector<SaveSlotRect> messageSlots;
  uint32_t page = 0;
  uint32_t position = 0;
  std::vector<std::string> strings;
  std::vector<uint8_t> callStack;  // the used bytes
  std::vector<SavePage> pages;     // index = page number; the in-use flags with the values
  // kSaveVariableRun: the run of variables from (runPage, runIndex).
  uint16_t runPage = 0;
  uint16_t runIndex = 0;
  uint32_t runCount = 0;
};

// The bytes a save of `parts` leaves in a slot file that held `old`: the
// old image rewritten in place, the state area, new or carried-over blocks
// from 4096 in their order, each entered in the table of contents, then the
// end mark; the old bytes behind it stay. A table entry whose block could
// not be carried over (it does not lie within the old bytes, or is longer
// than a load takes) becomes 0, so a save always leaves a file that loads.
std::vector<uint8_t> rewriteSaveImage(std::span<const uint8_t> old, uint32_t parts, const SaveRecord& record);

// Restores the selected parts of the save held in `bytes` into `record`.
// The file is checked whole first: on a fault the record is left as it was.
SaveFault loadSaveImage(std::span<const uint8_t> bytes, uint32_t parts, SaveRecord& record);

}  // namespace vantor::archive
