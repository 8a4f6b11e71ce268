/*
 * Exercises convertMidiSong from two sides. Shared MIDI files are converted and turned back into
 * text by timeline, then compared with what an outside reader prints for the same file; small
 * tracks built in memory by smf are compared with timelines written out by hand. The remaining
 * tests look past the text at the refusal codes, the raw event bytes and the table of blocks.
 * Tests that need the shared files or the reader skip themselves when these are absent.
 */
#include "sound/midi_song.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/midi_out.h"
#include "tests/sound/midi_test_files.h"

namespace vantor::sound {
namespace {

using testing::smf;

// Our events as the reference script prints a timeline: absolute ticks,
// the bytes sent, tempo changes, and the end (the last delta included).
std::string timeline(const MidiSong& song) {
  std::ostringstream out;
  uint64_t tick = 0;
  // An event that matches none of the branches prints nothing but still adds its delta, so a rest
  // shows up in the tick of whatever follows it.
  testing::forEachEvent(song.events, [&](uint32_t delta, uint32_t word, std::span<const uint8_t> bytes) {
    tick += delta;
    const uint32_t kind = word >> 24;
    // The long flag is tested before the kind, because the low 24 bits of such a word are a byte
    // count and not a message.
    if ((word & platform::kMidiLongEvent) != 0) {
      out << tick << " msg " << testing::hex(bytes) << "\n";
    } else if (kind == platform::kMidiTempoEvent >> 24) {
      out << tick << " tempo " << (word & 0xFFFFFF) << "\n";
    } else if (kind == platform::kMidiShortEvent >> 24) {
      const uint8_t status = word & 0xFF;
      std::vector<uint8_t> message{status, static_cast<uint8_t>(word >> 8)};
      // The mask matches both 0xC0 and 0xD0, program change and channel pressure, which carry one
      // data byte; the other channel messages carry two.
      if ((status & 0xE0) != 0xC0) message.push_back(static_cast<uint8_t>(word >> 16));
      out << tick << " msg " << testing::hex(message) << "\n";
    }
  });
  out << tick << " end\n";
  return out.str();
}

// The General MIDI System On lines taken out of a reference timeline: the
// player sends its own before the song and none from inside it.
std::string withoutGmSystemOn(const std::string& timeline) {
  std::istringstream in(timeline);
  std::string line, kept;
  while (std::getline(in, line)) {
    // Ticks are absolute, so dropping a line leaves the times of the others correct. getline
    // strips the newline, hence it is put back.
    if (line.find(" msg f07e7f0901f7") == std::string::npos) kept += line + "\n";
  }
  return kept;
}

TEST(MidiSong, TestFilesMatchAnIndependentReaderTickForTick) {
  const std::filesystem::path dir = testing::midiTestData();
  if (dir.empty()) GTEST_SKIP() << "no shared MIDI test data beside the checkout";
  struct Case {
    const char* file;
    const char* reader;  // mido cannot read the last two
  };
  const Case cases[] = {
      {"dink-dance.mid", "mido"},
      {"dink-1003.mid", "mido"},
      {"pinball-hurd-intro.mid", "mido"},
      {"test-c-major-scale.mid", "mido"},
      {"test-running-status-metaevent.mid", "mido"},
      {"test-silence-text-metaevent.mid", "mido"},
      {"test-sysex-7e-09-01-gm1-enable.mid", "mido"},
      {"test-vlq-4-byte.mid", "mido"},
      {"test-running-status-sysex.mid", "midicsv"},
      {"test-corrupt-file-missing-byte.mid", "midicsv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = testing::readBytes(dir / c.file);
    const std::optional<MidiSong> song = convertMidiSong(bytes);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->blocks.size(), 1u);  // all are small
    std::string why;
    const std::optional<std::string> reference = testing::referenceTimeline("ticks", c.reader, dir / c.file, why);
    // The skip leaves the whole test, so the files after this one are not compared either. A
    // reader that runs but fails yields the text "(failed)" instead, which can equal no timeline
    // and so fails the comparison below, with its message in why.
    if (!reference) GTEST_SKIP() << why;
    EXPECT_EQ(timeline(*song), withoutGmSystemOn(*reference)) << why;
  }
}

TEST(MidiSong, RefusesAllButSingleTrackFormat0) {
  const std::filesystem::path dir = testing::midiTestData();
  if (dir.empty()) GTEST_SKIP() << "no shared MIDI test data beside the checkout";
  for (const char* file : {"test-2-tracks-type-1.mid", "test-2-tracks-type-0.mid", "test-non-midi-track.mid"}) {
    SCOPED_TRACE(file);
    MidiSongError error{};
    EXPECT_FALSE(convertMidiSong(testing::readBytes(dir / file), &error));
    EXPECT_EQ(error, MidiSongError::NotFormat0);
  }
}

TEST(MidiSong, HeaderFieldsAreChecked) {
  const std::vector<uint8_t> good = smf(96, {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
  ASSERT_TRUE(convertMidiSong(good));
  EXPECT_EQ(convertMidiSong(good)->division, 96);
  struct Damage {
    size_t at;
    uint8_t value;
  };
  // Offsets into the 14-byte header and the track header after it: 0 is the file tag, 7 the low
  // byte of the header length, 9 of the format, 11 of the track count, and 14 the first letter of
  // the track tag.
  for (const Damage d : {Damage{0, 'X'}, Damage{7, 7}, Damage{9, 1}, Damage{11, 2}, Damage{14, 'X'}}) {
    std::vector<uint8_t> bad = good;
    bad[d.at] = d.value;
    EXPECT_FALSE(convertMidiSong(bad)) << "byte " << d.at;
  }
  // The track data starts at byte 22, so 21 bytes cut the track's length field one byte short.
  EXPECT_FALSE(convertMidiSong(std::span(good).first(21)));
}

TEST(MidiSong, TimeOfEventsThatAreNotSentIsKept) {
  struct Case {
    const char* what;
    std::vector<uint8_t> track;
    std::string timeline;
  };
  // Ticks add up over what is skipped: 0x60 + 0x10 is 96 + 16 = 112, and the quantity 83 00 is 3 *
  // 128 = 384. In the system-common case F2 takes two data bytes, F3 one and F8 none, giving four
  // deltas of 5. The short tempo at tick 8 leaves no line; 07 A1 20 is 500000.
  const Case cases[] = {
      {"a text meta hands its delta on", {0x60, 0xFF, 0x01, 0x01, 'a', 0x10, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
       "112 msg 903c40\n112 end\n"},
      {"the end of track keeps its rest", {0x00, 0x90, 0x3C, 0x40, 0x83, 0x00, 0xFF, 0x2F, 0x00},
       "0 msg 903c40\n384 end\n"},
      {"GM System On inside the song is dropped, its delta kept",
       {0x10, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x10, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
       "32 msg 903c40\n32 end\n"},
      {"system-common bytes are skipped with their data",
       {0x05, 0xF2, 0x01, 0x02, 0x05, 0xF3, 0x01, 0x05, 0xF8, 0x05, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
       "20 msg 903c40\n20 end\n"},
      {"a tempo with too few bytes is not a tempo",
       {0x08, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00},
       "8 tempo 500000\n8 end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<MidiSong> song = convertMidiSong(smf(96, c.track));
    ASSERT_TRUE(song);
    EXPECT_EQ(timeline(*song), c.timeline);
  }
}

TEST(MidiSong, RunningStatusEscapesAndDamagedTracks) {
  struct Case {
    const char* what;
    std::vector<uint8_t> track;
    std::string timeline;
  };
  // In the damaged tracks the delta of the event that cannot be read is lost with it: the cut
  // track has 0x60 before its broken note, yet ends at tick 0. The oversized sysex claims 64 bytes
  // where one is left.
  const Case cases[] = {
      {"running status goes on across meta and sysex",
       {0x00, 0x90, 0x3C, 0x40, 0x01, 0x3E, 0x40, 0x00, 0xFF, 0x01, 0x00, 0x01, 0x40, 0x40, 0x00, 0xF0, 0x02, 0x01,
        0xF7, 0x01, 0x41, 0x00, 0x00, 0xC2, 0x05, 0x01, 0x06, 0x00, 0xFF, 0x2F, 0x00},
       "0 msg 903c40\n1 msg 903e40\n2 msg 904040\n2 msg f001f7\n3 msg 904100\n3 msg c205\n4 msg c206\n4 end\n"},
      {"an F7 escape sends its bytes as they are", {0x02, 0xF7, 0x02, 0xF8, 0xFA, 0x00, 0xFF, 0x2F, 0x00},
       "2 msg f8fa\n2 end\n"},
      {"data with no status before it ends the track", {0x00, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x40}, "0 end\n"},
      {"a track cut inside an event plays up to the last whole one", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x90, 0x3E},
       "0 msg 903c40\n0 end\n"},
      {"a sysex longer than the track is left out", {0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x40, 0x01}, "0 msg 903c40\n0 end\n"},
      {"a five-byte quantity ends the track", {0x00, 0x90, 0x3C, 0x40, 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x00},
       "0 msg 903c40\n0 end\n"},
      {"no end-of-track: the data's end is the end", {0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x40},
       "0 msg 903c40\n16 msg 803c40\n16 end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<MidiSong> song = convertMidiSong(smf(96, c.track));
    // This timeline marks a track that yields nothing to send, which the converter refuses instead
    // of returning an empty song.
    if (c.timeline == "0 end\n") {
      EXPECT_FALSE(song);
      continue;
    }
    ASSERT_TRUE(song);
    EXPECT_EQ(timeline(*song), c.timeline);
  }
}

TEST(MidiSong, LongSysexIsKeptWholeAndPadded) {
  std::vector<uint8_t> track{0x00, 0xF0, 0x85, 0x00};  // 640 bytes follow
  // The mask keeps the filler below 0x80, so the one F7 is the last byte.
  for (int i = 0; i < 639; ++i) track.push_back(static_cast<uint8_t>(i & 0x7F));
  track.push_back(0xF7);
  for (uint8_t b : {0x00, 0xFF, 0x2F, 0x00}) track.push_back(b);
  const std::optional<MidiSong> song = convertMidiSong(smf(96, track));
  ASSERT_TRUE(song);
  // The 12 bytes in front are the event's three words. The end of track has a delta of 0 and adds
  // no event of its own.
  EXPECT_EQ(song->events.size(), 12u + 644u);  // 641 bytes padded to 644
  // The event word is the third word, at offset 8, low byte first.
  const uint32_t word = static_cast<uint32_t>(song->events[8]) | song->events[9] << 8 | song->events[10] << 16 |
                        static_cast<uint32_t>(song->events[11]) << 24;
  EXPECT_EQ(word, platform::kMidiLongEvent | 641u);
  EXPECT_EQ(song->events[12], 0xF0);
  // The length counts the leading F0, so the last message byte is at index 640, followed by three
  // bytes of padding.
  EXPECT_EQ(song->events[12 + 640], 0xF7);
}

TEST(MidiSong, NothingToSendIsRefused) {
  MidiSongError error{};
  EXPECT_FALSE(convertMidiSong(smf(96, {0x00, 0xFF, 0x2F, 0x00}), &error));
  EXPECT_EQ(error, MidiSongError::NoEvents);
  EXPECT_FALSE(convertMidiSong(smf(96, {0x00, 0xFF, 0x01, 0x01, 'a', 0x00, 0xFF, 0x2F, 0x00}), &error));
  EXPECT_FALSE(convertMidiSong(smf(96, {}), &error));
  // A rest alone is a song: it plays its silence.
  EXPECT_TRUE(convertMidiSong(smf(96, {0x87, 0x40, 0xFF, 0x2F, 0x00})));
}

TEST(MidiSong, BlocksAreCutAfterTheEventThatPassesTheThreshold) {
  std::vector<uint8_t> track;
  const int notes = 10000;  // 120 000 bytes of events: three blocks
  // Every note has a delta of 1 and its own status byte, and becomes one 12-byte event.
  for (int i = 0; i < notes; ++i) {
    for (uint8_t b : {0x01, 0x90, 0x3C, 0x40}) track.push_back(b);
  }
  const std::optional<MidiSong> song = convertMidiSong(smf(96, track));
  ASSERT_TRUE(song);
  ASSERT_EQ(song->blocks.size(), 3u);
  // 4015 events, 48180 bytes, do not yet close a block; the next one does and still belongs to it.
  // The last block holds the remaining 1968 events.
  EXPECT_EQ(song->blocks[0].size, 48192u);  // 4016 events of 12 bytes
  EXPECT_EQ(song->blocks[1].offset, 48192u);
  EXPECT_EQ(song->blocks[1].size, 48192u);
  EXPECT_EQ(song->blocks[2].size, 120000u - 2 * 48192u);
  EXPECT_EQ(song->events.size(), 120000u);  // no end-of-track, no rest after the last note
}

TEST(MidiSong, MoreThan256BlocksAreRefused) {
  std::vector<uint8_t> track;
  // Exactly 257 full blocks, one more than is allowed.
  const int notes = 257 * 4016;
  track.reserve(static_cast<size_t>(notes) * 3);
  for (uint8_t b : {0x00, 0x90, 0x3C, 0x40}) track.push_back(b);
  for (int i = 1; i < notes; ++i) {
    for (uint8_t b : {0x00, 0x3C, 0x40}) track.push_back(b);  // running status
  }
  MidiSongError error{};
  EXPECT_FALSE(convertMidiSong(smf(96, track), &error));
  EXPECT_EQ(error, MidiSongError::TooManyBlocks);
  // Three bytes are one running-status note, so this removes one block's worth of whole notes. The
  // last block is then exactly full, and no empty one may follow it.
  track.resize(track.size() - 3 * 4016);  // 256 blocks: accepted
  const std::optional<MidiSong> song = convertMidiSong(smf(96, track));
  ASSERT_TRUE(song);
  EXPECT_EQ(song->blocks.size(), 256u);
}

}  // namespace
}  // namespace vantor::sound
