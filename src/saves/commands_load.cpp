// 'L': full and partial loads from the slots, the data files and data
// entries the game reads, archive staging, picture files, and the 'LX'
// sub-commands on the scenario's open files.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "saves/commands_save.h"
#include "saves/game_files.h"
#include "saves/save_state.h"
#include "script/variable_run.h"

namespace vantor::saves {
namespace {

// "異常終了": an 'LX' sub-command outside the table.
constexpr const char* kAbnormalEndMessage = "\x88\xd9\x8f\xed\x8f\x49\x97\xb9";

// The picture file drawn as 'G' draws a picture, moved by (x, y).
void drawPictureFile(SaveContext& c, uint16_t x, uint16_t y, std::string_view sjisName) {
  c.pictures.setOneShot(2, x, y);
  // An empty name does not go through readPath; the loader gets an empty path instead.
  c.pictures.loadPictureFromPath(sjisName.empty() ? std::string() : c.saves.readPath(sjisName));
  c.pictures.drawPicture(c.screens.context(), graphics::kOpaque, true);
}

// Reads the slot into `record`; false, saying why on stderr, when it cannot.
bool loadInto(SaveContext& c, uint16_t slot, uint32_t parts, archive::SaveRecord& record) {
  if (!c.saves.openSlotForReading(slot)) return false;
  const archive::SaveFault fault = c.saves.loadSlot(slot, parts, record);
  // The slot is closed before the fault is looked at, so a failed read releases it too.
  c.saves.closeSlotFile(slot);
  if (fault == archive::SaveFault::None) return true;
  std::fprintf(stderr, "vantor36: slot %u is not loaded: %s\n", slot, archive::saveFaultName(fault));
  return false;
}

// The string numbered n, or null when n is past the end of the list. The pointer goes into the
// reader's own list, so use it before that list changes.
const std::string* stringVariable(SaveContext& c, uint16_t n) {
  const auto& strings = c.reader.strings();
  return n < strings.size() ? &strings[n] : nullptr;
}

// Returns false only when the operands overrun. A string number out of range or a dialog left
// without a choice is an ordinary outcome, reported as kFailed, and the chosen path replaces the
// string that served as the initial name.
bool fileDialog(SaveContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t n = r.evaluate();
  platform::FileDialogRequest request;
  r.readStringArgument(request.title);
  r.readStringArgument(request.pattern);
  if (r.overrun()) return false;
  if (n >= r.strings().size()) {
    r.setResult(kFailed);
    return true;
  }
  request.initialName = r.strings()[n];
  // The current directory is remembered and put back whatever the answer, so that browsing in the
  // dialog cannot shift where the game's relative paths lead.
  const std::string directory = c.files.currentDirectory();
  const platform::FileDialogAnswer answer = c.dialogs.fileDialog(request);
  c.files.changeDirectory(directory);
  if (answer.ok) r.strings()[n] = answer.path;
  r.setResult(answer.ok ? kLoaded : kFailed);
  return true;
}

// 'LXR': n bytes into the variables from v, two to a variable, low byte first.
void readOpenFile(SaveContext& c, platform::File* file, script::VariableAddress v, uint16_t n) {
  // The count is rounded up so that an odd last byte has a variable to go into: n = 5 takes 3
  // variables.
  script::VariableRun run(c.reader.variables(), v, (uint32_t{n} + 1) / 2);
  if (file == nullptr) return;
  std::vector<uint8_t> bytes(std::min<size_t>(n, 2 * size_t{run.size()}));
  // Cut down to what was really read, so a short read leaves the remaining variables alone.
  bytes.resize(file->read(bytes.data(), bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Each byte replaces one half of its variable and keeps the other. After 3 bytes the second
    // variable has a new low byte and its old high byte.
    const uint16_t old = run.get(static_cast<uint32_t>(i / 2));
    run.set(static_cast<uint32_t>(i / 2), i % 2 == 0 ? static_cast<uint16_t>((old & 0xFF00) | bytes[i])
                                                     : static_cast<uint16_t>((old & 0x00FF) | bytes[i] << 8));
  }
}

// The counterpart of readOpenFile: whole variables are collected first, low byte first, and the
// surplus is cut off afterwards. The result of the write is not passed on to the script.
void writeOpenFile(SaveContext& c, platform::File* file, script::VariableAddress v, uint16_t n) {
  script::VariableRun run(c.reader.variables(), v, (uint32_t{n} + 1) / 2);
  if (file == nullptr) return;
  std::vector<uint8_t> bytes;
  for (uint32_t k = 0; k < run.size(); ++k) {
    bytes.push_back(static_cast<uint8_t>(run.get(k)));
    bytes.push_back(static_cast<uint8_t>(run.get(k) >> 8));
  }
  // With n = 5 the 3 variables give 6 bytes, and the high byte of the last one is dropped.
  bytes.resize(std::min<size_t>(bytes.size(), n));
  file->write(bytes.data(), bytes.size());
}

}  // namespace

bool loadPictureFileAt(SaveContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t x = r.evaluate();
  const uint16_t y = r.evaluate();
  std::string name;
  r.readStringArgument(name);
  if (r.overrun()) return false;
  drawPictureFile(c, x, y, name);
  return true;
}

// Reads the slot into a record first and lets applyFullLoad take it over, so a slot that cannot be
// read is turned down before the running game is replaced. Both kinds of failure set kFailed and
// return true; false is kept for operands that overrun.
bool loadGame(SaveContext& c) {
  const uint16_t slot = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  archive::SaveRecord record = recordRunningState(c, c.reader.position());
  if (!loadInto(c, slot, archive::kFullSave, record)) {
    c.reader.setResult(kFailed);
    return true;
  }
  if (!applyFullLoad(c, record)) {
    std::fprintf(stderr, "vantor36: slot %u is not loaded: it holds no game to resume\n", slot);
    c.reader.setResult(kFailed);
    return true;
  }
  // Set after applyFullLoad, so that the resumed game finds kLoaded whatever the restored state
  // brought with it.
  c.reader.setResult(kLoaded);
  return true;
}

// The kind byte chooses between variables (0) and strings (1), and the operands after the name
// differ accordingly. They are all read before the file is touched, so an overrun changes nothing.
bool loadDataFile(SaveContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t kind = r.readByte();
  if (kind > 1) return false;
  std::string name;
  r.readStringArgument(name);
  if (kind == 0) {
    script::VariableAddress v;
    if (!r.readVariableWithEnd(true, v)) return false;
    const uint16_t n = r.evaluate();
    if (r.overrun()) return false;
    const auto bytes = readGameFile(c.saves, c.files, name);
    if (!bytes) {
      r.setResult(kFailed);
      return true;
    }
    // What the file holds of the values; an odd last byte is the low byte
    // of its variable.
    script::VariableRun run(r.variables(), v, n);
    // Stops at the end of the run or of the file, whichever comes first. A file of 5 bytes sets 3
    // variables; for k = 2 the high byte would be at index 5, outside the file, so the old high
    // byte stays.
    for (uint32_t k = 0; k < run.size() && 2 * size_t{k} < bytes->size(); ++k) {
      const uint8_t low = (*bytes)[2 * k];
      const size_t high = 2 * size_t{k} + 1;
      run.set(k, high < bytes->size() ? static_cast<uint16_t>(low | (*bytes)[high] << 8)
                                      : static_cast<uint16_t>((run.get(k) & 0xFF00) | low));
    }
    r.setResult(kLoaded);
    return true;
  }
  const uint16_t first = r.evaluate();
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  std::vector<std::string>& strings = r.strings();
  // When `first` is past the list the file is not read at all, and the empty optional leads to the
  // same failure as an unreadable file.
  const auto bytes = first < strings.size() ? readGameFile(c.saves, c.files, name) : std::nullopt;
  if (!bytes) {
    r.setResult(kFailed);
    return true;
  }
  // Each string up to a zero byte or the file's end; past the end, empty.
  size_t at = 0;
  // The sum is made in size_t, so it cannot wrap at 16 bits, and it is limited to the strings that
  // exist.
  const size_t end = std::min(strings.size(), size_t{first} + n);
  for (size_t i = first; i < end; ++i) {
    const auto stop = std::find(bytes->begin() + static_cast<std::ptrdiff_t>(at), bytes->end(), 0);
    strings[i].assign(bytes->begin() + static_cast<std::ptrdiff_t>(at), stop);
    // Steps over the zero byte, or stays at the end when there was none. The bytes "A", 0, "B"
    // read into three strings give "A", "B" and an empty one.
    at = stop == bytes->end() ? bytes->size() : static_cast<size_t>(stop - bytes->begin()) + 1;
  }
  r.setResult(kLoaded);
  return true;
}

// Picks the archive set by its letter, then acts on entry n. Sub-commands 1 and 2 leave the result
// variable untouched here; only 3 sets it. An unknown letter or sub-command fails the command.
bool stageEntry(SaveContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t kind = r.readByte();
  const uint8_t sub = r.readByte();
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  archive::ArchiveSet* set = nullptr;
  switch (kind) {
    case 'D': set = &c.dataSet; break;
    case 'G': set = &c.pictureSet; break;
    case 'M': set = &c.midiSet; break;
    case 'S': set = &r.scenarioSet(); break;
    case 'W': set = &c.waveSet; break;
    default: return false;
  }
  switch (sub) {
    case 1: set->stageWithRetry(n); return true;
    case 2: set->unstageWithRetry(n); return true;
    case 3: r.setResult(set->isStaged(n) ? 1 : 0); return true;
    default: return false;
  }
}

bool loadDataEntry(SaveContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t kind = r.readByte();
  if (kind > 1) return false;
  // Kind 1 does nothing, but its three operands must still be read to bring the reader to the next
  // command.
  if (kind == 1) {
    r.evaluate();
    r.evaluate();
    r.evaluate();
    return !r.overrun();
  }
  const uint16_t entry = r.evaluate();
  script::VariableAddress v;
  if (!r.readVariable(true, v)) return false;
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  const uint32_t size = c.dataSet.entrySize(entry);
  std::vector<uint8_t> bytes(size);
  // An empty entry counts as a failure, the same as one that cannot be read.
  if (size == 0 || !c.dataSet.readEntry(entry, bytes.data(), size)) {
    r.setResult(kFailed);
    return true;
  }
  // Only whole 16-bit values are taken, which keeps index 2 * k + 1 inside the buffer. An entry of
  // 7 bytes with n = 10 sets 3 variables, and its last byte is ignored, unlike in loadDataFile.
  script::VariableRun run(r.variables(), v, std::min<uint32_t>(n, size / 2));
  for (uint32_t k = 0; k < run.size(); ++k) run.set(k, static_cast<uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8));
  r.setResult(kLoaded);
  return true;
}

bool loadVariableRun(SaveContext& c) {
  uint16_t slot = 0;
  archive::SaveRecord record;
  if (!readVariableRun(c, slot, record)) return false;
  const bool loaded = loadInto(c, slot, archive::kPartialSave, record);
  // The variables are touched only after the slot was read without a fault.
  if (loaded) applyVariableRun(c, record);
  c.reader.setResult(loaded ? kLoaded : kFailed);
  return true;
}

bool loadSlotTime(SaveContext& c) { return storeSlotTime(c, kLoaded); }

bool openFileCommand(SaveContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t letter = r.readByte();
  if (r.overrun()) return false;
  if (letter == 'G') return fileDialog(c);
  // The letter is checked before more operands are read, since an unknown one gives no hint of
  // what follows it. 'G' has already gone its own way because strings follow its first operand.
  if (std::string_view("CLOPRSW").find(static_cast<char>(letter)) == std::string_view::npos) {
    c.dialogs.messageBox(kAbnormalEndMessage, std::nullopt, platform::BoxButtons::Ok);
    return false;
  }
  const uint16_t a = r.evaluate();
  script::VariableAddress v;
  script::VariableAddress w;
  uint16_t b = 0;
  uint16_t n = 0;
  switch (letter) {
    case 'C':
      if (r.overrun()) return false;
      c.openFiles.close(a);
      return true;
    // These three take the same operands but use them differently: x, y and string number for 'L';
    // file, string number and mode for 'O'; file, high and low half for 'P'.
    case 'L':
    case 'O':
    case 'P': {
      b = r.evaluate();
      n = r.evaluate();
      if (r.overrun()) return false;
      if (letter == 'L') {
        const std::string* name = stringVariable(c, n);
        drawPictureFile(c, a, b, name != nullptr ? *name : std::string());
      } else if (letter == 'O') {
        const std::string* name = stringVariable(c, b);
        r.setResult(name != nullptr && c.openFiles.open(a, *name, n) ? kLoaded : kFailed);
      } else if (platform::File* file = c.openFiles.file(a)) {
        // Computed in 64 bits, because a high half of 32768 or more would overflow a 32-bit int.
        // High 1 and low 2 seek to 65538. Without an open file nothing happens and the command
        // still succeeds.
        file->seek(int64_t{b} * 65536 + n);
      }
      return true;
    }
    case 'R':
    case 'W':
      if (!r.readVariable(true, v)) return false;
      n = r.evaluate();
      if (r.overrun()) return false;
      if (letter == 'R') readOpenFile(c, c.openFiles.file(a), v, n);
      else writeOpenFile(c, c.openFiles.file(a), v, n);
      return true;
    case 'S': {
      if (!r.readVariable(true, v) || !r.readVariable(true, w) || r.overrun()) return false;
      platform::File* file = c.openFiles.file(a);
      // No open file, or a negative size, is stored as 0. A size of 70000 gives v = 1 and w =
      // 4464.
      const int64_t size = file != nullptr ? std::max<int64_t>(file->size(), 0) : 0;
      r.variables().set(v, static_cast<uint16_t>(size >> 16));
      r.variables().set(w, static_cast<uint16_t>(size));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vantor::saves
