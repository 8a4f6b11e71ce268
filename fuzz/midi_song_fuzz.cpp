// The MIDI converter on any bytes: never a read outside the file, and
// every song it gives is whole (blocks end on event boundaries and cover
// the events exactly).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/midi_out.h"
#include "sound/midi_song.h"

namespace {

uint32_t word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto song = vantor::sound::convertMidiSong(std::span<const uint8_t>(data, size));
  if (!song) return 0;
  size_t expected = 0;
  for (const vantor::sound::MidiBlock& block : song->blocks) {
    if (block.offset != expected || block.size == 0) std::abort();
    size_t at = block.offset;
    while (at < block.offset + block.size) {
      if (at + 12 > song->events.size()) std::abort();
      const uint32_t event = word(&song->events[at + 8]);
      at += 12;
      if ((event & vantor::platform::kMidiLongEvent) != 0) at += ((event & 0xFFFFFF) + 3) & ~size_t{3};
    }
    if (at != block.offset + block.size) std::abort();
    expected = at;
  }
  if (expected != song->events.size() || song->blocks.size() > vantor::sound::kMidiMaxBlocks) std::abort();
  return 0;
}
