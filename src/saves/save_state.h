// The running state a save records and a load puts back: the text
// windows' settings and slots, where the scenario resumes, the strings,
// the call stack and the variable pages. A load is staged: it is read into
// a record made from the running state, checked whole, and only then put
// in place, so a load that fails changes nothing.
#pragma once

#include <cstdint>

#include "archive/save_record.h"
#include "saves/commands_save.h"

namespace vantor::saves {

// The running state, resuming at `position` of the current page.
archive::SaveRecord recordRunningState(const SaveContext& c, int32_t position);

// A full load: false, with nothing changed, when the record resumes
// nowhere (no full save: page 0, a page the game does not have, a
// position outside it). Otherwise the windows, the call stack, the strings
// and the variables become the record's and the scenario continues at its
// page and position.
bool applyFullLoad(SaveContext& c, const archive::SaveRecord& record);

// A partial load: the record's run of variables goes into its page.
void applyVariableRun(SaveContext& c, const archive::SaveRecord& record);

}  // namespace vantor::saves
