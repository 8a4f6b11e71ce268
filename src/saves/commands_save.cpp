// 'Q': full and partial saves into the slots, slot copies and file times,
// and the data files the game writes ('QE').
#include "saves/commands_save.h"

#include <algorithm>

#include "saves/game_files.h"
#include "saves/save_state.h"
#include "script/variable_run.h"

namespace vantor::saves {
namespace {

// Opens (or creates) the slot, saves the parts and closes it; false when
// the slot cannot be had or any write, the flush or the rename fails.
bool saveInto(SaveContext& c, uint16_t slot, uint32_t parts, const archive::SaveRecord& record) {
  // A slot that could not be created is not closed, as nothing was opened.
  if (!c.saves.createSlotFile(slot)) return false;
  // The outcome is held until the slot has been closed, so that a failed save closes it as well.
  const bool saved = c.saves.saveSlot(slot, parts, record);
  c.saves.closeSlotFile(slot);
  return saved;
}

// Reads its operands in the order of the table's "eeVe" and then returns false, so the command
// fails whatever they hold. Nothing is saved and the result variable is not set.
bool unsupportedSave(SaveContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableAddress v;
  r.evaluate();
  r.evaluate();
  r.readVariableWithEnd(true, v);
  r.evaluate();
  return false;
}

bool copySlot(SaveContext& c) {
  // The operands are read in separate statements because their order in the script matters, and
  // C++ does not fix the order in which the arguments of one call are evaluated.
  const uint16_t destination = c.reader.evaluate();
  const uint16_t source = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  c.reader.setResult(c.saves.copySlot(destination, source) ? kSaved : kFailed);
  return true;
}

bool saveGame(SaveContext& c) {
  const uint16_t slot = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  // The game resumes just after this command.
  const archive::SaveRecord record = recordRunningState(c, c.reader.position());
  // A save that fails is reported to the script as kFailed, and the command itself still counts as
  // carried out.
  c.reader.setResult(saveInto(c, slot, archive::kFullSave, record) ? kSaved : kFailed);
  return true;
}

// Shares its operand reading with loadVariableRun, so 'QP' and 'LP' describe a run in the same
// way. kPartialSave is what sets this apart from saveGame, which hands over the same kind of
// record.
bool saveVariableRun(SaveContext& c) {
  uint16_t slot = 0;
  archive::SaveRecord record;
  if (!readVariableRun(c, slot, record)) return false;
  c.reader.setResult(saveInto(c, slot, archive::kPartialSave, record) ? kSaved : kFailed);
  return true;
}

// Builds the whole content in memory and hands it over in one call, so a bad kind, an overrun or a
// string number out of range ends the command before the file is touched. The layout is the one
// loadDataFile reads back.
bool writeDataFile(SaveContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t kind = r.readByte();
  if (kind > 1) return false;
  std::string name;
  r.readStringArgument(name);
  std::vector<uint8_t> bytes;
  if (kind == 0) {
    script::VariableAddress v;
    if (!r.readVariableWithEnd(true, v)) return false;
    const uint16_t n = r.evaluate();
    if (r.overrun()) return false;
    script::VariableRun run(r.variables(), v, n);
    for (uint16_t value : run) {
      // Low byte first: the value 0x1234 is written as 34 12.
      bytes.push_back(static_cast<uint8_t>(value));
      bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
  } else {
    const uint16_t first = r.evaluate();
    const uint16_t n = r.evaluate();
    if (r.overrun()) return false;
    const std::vector<std::string>& strings = r.strings();
    if (first >= strings.size()) {
      r.setResult(kFailed);
      return true;
    }
    // The end is limited to the strings that exist, so a count that is too large writes fewer
    // strings and does not fail.
    const size_t end = std::min(strings.size(), size_t{first} + n);
    for (size_t i = first; i < end; ++i) {
      bytes.insert(bytes.end(), strings[i].begin(), strings[i].end());
      // The zero byte is what separates the strings when they are read back. "AB" followed by an
      // empty string gives 41 42 00 00.
      bytes.push_back(0);
    }
  }
  // Success is kLoaded here, not kSaved as in the slot commands: the table promises result 0 for
  // 'QE'.
  r.setResult(overwriteGameFile(c.saves, c.files, name, bytes) ? kLoaded : kFailed);
  return true;
}

}  // namespace

// Reads slot, first variable and count, and prepares the record that both saving and loading a run
// start from. On false `slot` may already have been changed, but `record` has not.
bool readVariableRun(SaveContext& c, uint16_t& slot, archive::SaveRecord& record) {
  script::ScenarioReader& r = c.reader;
  slot = r.evaluate();
  script::VariableAddress v;
  if (!r.readVariableWithEnd(true, v)) return false;
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  record = recordRunningState(c, r.position());
  // The run is filled in after recordRunningState, because that assignment replaces the whole
  // record and would wipe out fields set earlier.
  record.runPage = v.page;
  record.runIndex = v.index;
  record.runCount = n;
  return true;
}

// 'QT' and 'LT': v..v+6 = the slot file's last write.
bool storeSlotTime(SaveContext& c, uint16_t success) {
  script::ScenarioReader& r = c.reader;
  const uint16_t slot = r.evaluate();
  script::VariableAddress v;
  if (!r.readVariableWithEnd(true, v) || r.overrun()) return false;
  const auto time = c.saves.slotFileTime(slot);
  // Without a file time the seven variables keep their values and only the result tells of the
  // failure.
  if (!time) {
    r.setResult(kFailed);
    return true;
  }
  // The order of the list is the order the script sees: v is the year, v+3 the hour and v+6 the
  // weekday.
  script::VariableRun(r.variables(), v, 7)
      .store({time->year, time->month, time->day, time->hour, time->minute, time->second, time->dayOfWeek});
  r.setResult(success);
  return true;
}

namespace {

// Differs from loadSlotTime only in the success value, 1 for 'QT' and 0 for 'LT'.
bool saveSlotTime(SaveContext& c) { return storeSlotTime(c, kSaved); }

using R = script::Rows<SaveContext>;
// Ties each command's two letters to its handler. The operand letters mirror the handler's reads:
// e is evaluate, v readVariable, V readVariableWithEnd, s a string, b a byte and k the byte that
// selects a variant. The `selected` rows name no handler; they describe the operands that follow
// one value of k, which the handler above them tells apart itself. Change a handler's reads and
// its string here together.
constexpr script::CommandForm kRows[] = {
    R::form<&unsupportedSave>('Q', 'B', "eeVe", "not supported: the operands are read and the command fails"),
    R::form<&copySlot>('Q', 'C', "ee", "copy slot b's file over slot a's; result 1, or 255"),
    R::form<&saveGame>('Q', 'D', "e", "save the game into slot n, to resume after this command; result 1, or 255"),
    R::form<&writeDataFile>('Q', 'E', "k", "write variables (0) or strings (1) into a file from its start"),
    R::selected('Q', 'E', "sVe", "file s from its start = n variables from v, 16 bits each; result 0, or 255", 0),
    R::selected('Q', 'E', "see", "file s from its start = n strings from a, each ending in 0; result 0, or 255", 1),
    R::form<&saveVariableRun>('Q', 'P', "eVe", "save n variables from v into slot s, the rest of the file kept; result 1, or 255"),
    R::form<&saveSlotTime>('Q', 'T', "eV", "v..v+6 = year, month, day, hour, minute, second, weekday of slot n's file; result 1, or 255"),
    R::form<&loadPictureFileAt>('L', 'C', "ees", "draw picture file s moved by x, y"),
    R::form<&loadGame>('L', 'D', "e", "load the game saved in slot n and resume there with result 0; 255 and nothing changed when it cannot"),
    R::form<&loadDataFile>('L', 'E', "k", "read variables (0) or strings (1) from a file's start"),
    R::selected('L', 'E', "sVe", "n variables from v = file s from its start, 16 bits each; result 0, or 255", 0),
    R::selected('L', 'E', "see", "n strings from a = file s from its start, each ending in 0; result 0, or 255", 1),
    R::form<&stageEntry>('L', 'H', "bbe", "entry n of set k ('D', 'G', 'M', 'S', 'W'): 1 stage, 2 unstage, 3 result = staged"),
    R::form<&loadDataEntry>('L', 'L', "k", "read a data entry into variables (0), or nothing (1)"),
    R::selected('L', 'L', "eve", "n variables from v = data entry e, 16 bits each; result 0, or 255", 0),
    R::selected('L', 'L', "eee", "no effect", 1),
    R::form<&loadVariableRun>('L', 'P', "eVe", "load n variables from v saved in slot s; result 0, or 255"),
    R::form<&loadSlotTime>('L', 'T', "eV", "v..v+6 = year, month, day, hour, minute, second, weekday of slot n's file; result 0, or 255"),
    R::form<&openFileCommand>('L', 'X', "k", "the open files 0 to 15, the file-open dialog, picture files by string"),
    R::selected('L', 'X', "e", "close open file h", 'C'),
    R::selected('L', 'X', "ess", "file-open dialog titled t with filter p; string n = the path chosen; result 0, or 255", 'G'),
    R::selected('L', 'X', "eee", "draw the picture file named by string n moved by x, y", 'L'),
    R::selected('L', 'X', "eee", "open the file named by string n as h: 1 new, 2 emptied, 3 existing, 4 either; result 0, or 255", 'O'),
    R::selected('L', 'X', "eee", "open file h's position = high * 65536 + low", 'P'),
    R::selected('L', 'X', "eve", "n bytes of open file h into the variables from v, low byte first", 'R'),
    R::selected('L', 'X', "evv", "v, w = high and low 16 bits of open file h's size", 'S'),
    R::selected('L', 'X', "eve", "n bytes from the variables from v into open file h", 'W'),
};

}  // namespace

// kRows lasts as long as the program, so the returned rows may refer to it without owning it.
script::FamilyRows<SaveContext> saveRows() { return {kRows}; }

}  // namespace vantor::saves
