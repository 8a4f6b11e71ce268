// Save slot files from arbitrary bytes: the input is written as a slot
// file and loaded whole and in part; the bytes a full and then a partial
// save would leave must load again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/save_store.h"
#include "fuzz/fuzz_platform.h"

namespace {

vantor::archive::SaveRecord makeSmallState() {
  vantor::archive::SaveRecord r;
  r.selectionSlots.assign(256, {});
  r.messageSlots.assign(256, {});
  r.strings.assign(8, "s");
  r.callStack = {0xEE, 1, 0, 0, 0};
  r.pages.resize(257);
  r.pages[0].inUse = true;
  r.pages[0].values.assign(64, 1);
  r.pages[1].inUse = true;
  r.pages[1].values.assign(3, 2);
  r.runPage = 1;
  r.runIndex = 1;
  r.runCount = 4;
  return r;
}

const vantor::archive::SaveRecord& smallState() {
  static const vantor::archive::SaveRecord state = makeSmallState();
  return state;
}

// Puts a record back into the small state without copying every page: a
// load writes only the pages in use and the run's page (0 and 1 here), so
// the others are still as the state has them.
void resetToSmallState(vantor::archive::SaveRecord& record) {
  const vantor::archive::SaveRecord& state = smallState();
  if (record.pages.size() != state.pages.size()) {
    record = state;
    return;
  }
  std::vector<vantor::archive::SavePage> pages = std::move(record.pages);
  static const vantor::archive::SaveRecord withoutPages = [&] {
    vantor::archive::SaveRecord r = state;
    r.pages.clear();
    return r;
  }();
  record = withoutPages;
  for (size_t p : {size_t{0}, size_t{1}}) pages[p] = state.pages[p];
  record.pages = std::move(pages);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor::archive;
  vantor::testing::HeadlessPlatform& env = vantor::fuzzing::fuzzPlatform();
  static SaveStore store(env.platform().files);
  static bool named = false;
  if (!named) {
    VolumeNameTable names;
    names[1] = (env.game() / "ASLEEP.QVK").string();
    store.setSlotNames(names);
    named = true;
  }
  // Through the platform's own files: no stream buffer to allocate per input.
  if (auto out = env.platform().files.open((env.game() / "ASLEEP.QVK").string(), vantor::platform::OpenMode::Write)) {
    out->write(data, size);
  }

  // loadSlot through the file, whole and in part; then the rewrite a save
  // makes of these bytes, which must always load.
  std::vector<uint8_t> image(data, data + size);
  // Records kept from input to input: their storage is reused.
  static SaveRecord records[2];
  int which = 0;
  for (uint32_t parts : {kFullSave, kPartialSave}) {
    SaveRecord& record = records[which++];
    resetToSmallState(record);
    if (store.openSlotForReading(1)) store.loadSlot(1, parts, record);
    store.closeSlotFile(1);
    image = rewriteSaveImage(image, parts, record);
  }
  static SaveRecord again;
  resetToSmallState(again);
  if (loadSaveImage(image, kFullSave, again) != SaveFault::None) __builtin_trap();
  return 0;
}
