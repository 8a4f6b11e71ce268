// A Standard MIDI File of format 0 turned into stream events for the MIDI
// stream, cut into blocks. Pure: bytes in, a song or a refusal out.
//
// Beyond the plain form of the format, the converter takes what real game
// files hold: running status (a data byte where a status byte is expected
// goes on with the last channel status, across meta and system-exclusive
// events too), 0xF7 escapes (their bytes sent as a long message),
// system-common and real-time bytes (skipped with their data), and
// system-exclusive messages of any length (kept whole).
//
// Time is kept: an event that is not sent (a meta event other than tempo,
// a skipped system byte, a General MIDI System On inside the song) hands
// its delta time on to the next event, and the end of the track becomes a
// no-op event carrying the rest before it, so a loop keeps the song's
// trailing silence. A track cut short, or without an end-of-track event,
// plays up to its last complete event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantor::sound {

// A block is closed after the event that makes it longer than this.
inline constexpr size_t kMidiBlockThreshold = 48191;
inline constexpr size_t kMidiMaxBlocks = 256;

struct MidiBlock {
  size_t offset = 0;  // into MidiSong::events
  size_t size = 0;
};

struct MidiSong {
  uint16_t division = 0;        // as in the file: ticks per quarter note, or the SMPTE form
  std::vector<uint8_t> events;  // stream events (platform/midi_out.h), little-endian words
  std::vector<MidiBlock> blocks;
};

enum class MidiSongError {
  NotFormat0,     // not "MThd" of length 6, format 0, one track, "MTrk" right after
  NoEvents,       // nothing to send, not even a rest
  TooManyBlocks,  // more than kMidiMaxBlocks blocks
};

// The General MIDI System On message, sent before every song and dropped
// from inside one.
inline constexpr uint8_t kGmSystemOn[6] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

std::optional<MidiSong> convertMidiSong(std::span<const uint8_t> file, MidiSongError* error = nullptr);

}  // namespace vantor::sound
