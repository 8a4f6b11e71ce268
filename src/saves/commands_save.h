// The save and load family: 'Q' (saves, data files written) in
// commands_save.cpp and 'L' (loads, data files and entries read, archive
// staging, picture files, the scenario's open files) in commands_load.cpp.
// Save-side commands report 1 for success, load-side ones 0; both 255 for
// a failure.
#pragma once

#include "archive/archive_set.h"
#include "archive/save_record.h"
#include "archive/save_store.h"
#include "graphics/picture_loader.h"
#include "graphics/screen_owner.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "saves/external_files.h"
#include "script/call_stack.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"
#include "text/text_window.h"

namespace vantor::saves {

inline constexpr uint16_t kSaved = 1;
inline constexpr uint16_t kLoaded = 0;
inline constexpr uint16_t kFailed = 255;

struct SaveContext {
  script::ScenarioReader& reader;  // operands, variables, strings, the scenario set
  script::CallStack& callStack;
  archive::SaveStore& saves;
  ExternalFiles& openFiles;
  text::TextWindow& selectionWindow;
  text::TextWindow& messageWindow;
  // 'LC' and 'LXL' draw picture files as 'G' draws pictures.
  graphics::PictureLoader& pictures;
  graphics::ScreenOwner& screens;
  // The data set ('LL'); with the others, the sets 'LH' stages from.
  archive::ArchiveSet& dataSet;
  archive::ArchiveSet& pictureSet;
  archive::ArchiveSet& midiSet;
  archive::ArchiveSet& waveSet;
  platform::Files& files;
  platform::Dialogs& dialogs;
};

script::FamilyRows<SaveContext> saveRows();

// 'QP' and 'LP': reads slot, v, 0x7F, n into the running state's record of
// that run of variables; false when the operands cannot be read.
bool readVariableRun(SaveContext& c, uint16_t& slot, archive::SaveRecord& record);

// 'QT' and 'LT': v..v+6 = the slot file's last write; result `success`, or 255.
bool storeSlotTime(SaveContext& c, uint16_t success);

// 'L' (commands_load.cpp).
bool loadPictureFileAt(SaveContext& c);
bool loadGame(SaveContext& c);
bool loadDataFile(SaveContext& c);
bool stageEntry(SaveContext& c);
bool loadDataEntry(SaveContext& c);
bool loadVariableRun(SaveContext& c);
bool loadSlotTime(SaveContext& c);
bool openFileCommand(SaveContext& c);

}  // namespace vantor::saves
