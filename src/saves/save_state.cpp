/*
 * Copies the running state into a save record and puts a record back. recordRunningState() gathers
 * the windows, resume point, strings, call stack and variable pages. applyFullLoad() checks the
 * record against the scenario and switches page before it touches the rest, while
 * applyVariableRun() writes back just one run of variables. Both directions share the settings
 * layout: bytes 0 to 3 for the selection window, 4 to 7 for the message window.
 */
#include "saves/save_state.h"

#include <algorithm>

#include "script/variable_run.h"

namespace vantor::saves {
namespace {

void recordWindow(const text::TextWindow& window, uint8_t* settings, std::vector<archive::SaveSlotRect>& slots) {
  settings[0] = static_cast<uint8_t>(window.fontSize);  // the low 8 bits are what a save keeps
  settings[1] = window.textColour;
  settings[2] = window.fillColour;
  settings[3] = window.frameColour;
  slots.clear();
  for (const text::TextSlot& s : window.slots) slots.push_back({s.left, s.top, s.right, s.bottom});
}

// Slots are matched by position up to the shorter list: 3 saved slots against a window of 5 change
// the first 3 and leave the other 2 alone.
void restoreWindow(text::TextWindow& window, const uint8_t* settings, const std::vector<archive::SaveSlotRect>& slots) {
  window.fontSize = settings[0];
  window.textColour = settings[1];
  window.fillColour = settings[2];
  window.frameColour = settings[3];
  const size_t count = std::min(slots.size(), window.slots.size());
  for (size_t i = 0; i < count; ++i) {
    text::TextSlot& s = window.slots[i];
    s.left = slots[i].left;
    s.top = slots[i].top;
    s.right = slots[i].right;
    s.bottom = slots[i].bottom;
  }
}

}  // namespace

archive::SaveRecord recordRunningState(const SaveContext& c, int32_t position) {
  archive::SaveRecord record;
  recordWindow(c.selectionWindow, &record.settings[0], record.selectionSlots);
  recordWindow(c.messageWindow, &record.settings[4], record.messageSlots);
  record.page = c.reader.currentPage();
  record.position = static_cast<uint32_t>(position);
  record.strings = c.reader.strings();
  record.callStack.assign(c.callStack.bytes(), c.callStack.bytes() + c.callStack.used());
  const script::VariableBank& bank = c.reader.variables();
  record.pages.resize(script::kPageCount);
  for (int p = 0; p < script::kPageCount; ++p) {
    record.pages[static_cast<size_t>(p)] = {bank.page(p).inUse, bank.page(p).values};
  }
  return record;
}

bool applyFullLoad(SaveContext& c, const archive::SaveRecord& record) {
  script::ScenarioReader& reader = c.reader;
  // The upper bound keeps the cast to int32_t below from turning the page number negative.
  if (record.page == 0 || record.page > 0x7FFFFFFF) return false;
  const uint32_t size = reader.scenarioSet().entrySize(static_cast<int32_t>(record.page));
  // An entry size of 0 refuses any position. Checking the call stack's length here means the
  // assign() further down cannot refuse it once the state has begun to change.
  if (record.position >= size || record.callStack.size() > static_cast<size_t>(script::kCallStackBytes)) return false;
  const uint32_t page = reader.currentPage();
  const int32_t position = reader.position();
  // The page is loaded first because this step can still fail after the checks; windows, stack,
  // strings and variables are untouched until it succeeds.
  if (!reader.loadPage(record.page)) {
    // The page could not be read after all: the run goes on where it was.
    reader.loadPage(page);
    reader.setPosition(position);
    return false;
  }
  reader.setPosition(static_cast<int32_t>(record.position));
  restoreWindow(c.selectionWindow, &record.settings[0], record.selectionSlots);
  restoreWindow(c.messageWindow, &record.settings[4], record.messageSlots);
  c.callStack.assign(record.callStack.data(), static_cast<int32_t>(record.callStack.size()));
  reader.strings() = record.strings;
  script::VariableBank& bank = reader.variables();
  const size_t pages = std::min<size_t>(record.pages.size(), script::kPageCount);
  for (size_t p = 0; p < pages; ++p) {
    // A page the record marks as not in use keeps its running values.
    if (record.pages[p].inUse) bank.page(static_cast<int>(p)).values = record.pages[p].values;
  }
  return true;
}

void applyVariableRun(SaveContext& c, const archive::SaveRecord& record) {
  if (record.runPage >= record.pages.size()) return;
  const std::vector<uint16_t>& values = record.pages[record.runPage].values;
  script::VariableRun run(c.reader.variables(), {record.runPage, record.runIndex}, record.runCount);
  // Stops at the end of the run or of the recorded page, whichever comes first: from index 10 in a
  // page of 12 values, a run of 5 copies at most two. The sum is taken as size_t so that it cannot
  // wrap.
  for (uint32_t k = 0; k < run.size() && record.runIndex + size_t{k} < values.size(); ++k) {
    run.set(k, values[record.runIndex + k]);
  }
}

}  // namespace vantor::saves
