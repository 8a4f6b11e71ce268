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

// Made once; each use copies it (the empty pages and slots cost no work).
const vantor::archive::SaveRecord& smallState() {
  static const vantor::archive::SaveRecord state = makeSmallState();
  return state;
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

  SaveFile file;
  readSaveFile({data, size}, file);

  // loadSlot through the file, whole and in part; then the rewrite a save
  // makes of these bytes, which must always load.
  std::vector<uint8_t> image(data, data + size);
  for (uint32_t parts : {kFullSave, kPartialSave}) {
    SaveRecord record = smallState();
    if (store.openSlotForReading(1)) store.loadSlot(1, parts, record);
    store.closeSlotFile(1);
    image = rewriteSaveImage(image, parts, record);
  }
  SaveRecord again = smallState();
  if (loadSaveImage(image, kFullSave, again) != SaveFault::None) __builtin_trap();
  return 0;
}
