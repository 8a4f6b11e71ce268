// The frames at which the sequencer hands each note-on to the synthesizer,
// against an independent reader's timeline of the same file: equal within
// one audio block, for every format-0 test file.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/midi_sequencer.h"
#include "platform/posix/thread_sync.h"
#include "sound/midi_song.h"
#include "tests/sound/midi_test_files.h"

namespace vantor::sound {
namespace {

constexpr int kRate = 44100;
constexpr int kAudioBlock = 1024;  // frames of one device callback

struct NoteOn {
  double seconds;
  std::string message;
};

class NoteRecorder final : public platform::MidiSynth {
 public:
  void shortMessage(uint32_t message) override {
    if ((message & 0xF0) == 0x90 && (message >> 16 & 0x7F) != 0) {
      const uint8_t bytes[3] = {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8),
                                static_cast<uint8_t>(message >> 16)};
      notes.push_back({static_cast<double>(frames_) / kRate, testing::hex(bytes)});
    }
  }
  void longMessage(const uint8_t*, size_t) override {}
  void allNotesOff() override {}
  void render(float*, int frames, int) override { frames_ += frames; }

  std::vector<NoteOn> notes;

 private:
  int64_t frames_ = 0;
};

// Plays the song once as the worker does: one block queued at a time, the
// next one queued between two audio callbacks after the done notification.
std::vector<NoteOn> playOnce(const MidiSong& song) {
  auto recorder = std::make_unique<NoteRecorder>();
  NoteRecorder* notes = recorder.get();
  platform::MidiSequencer sequencer(nullptr, std::move(recorder));
  platform::ThreadSync sync;
  auto notify = sync.createEvent(true, false);
  auto stream = sequencer.openStream(*notify);
  notify->wait(0);
  stream->setTimeDivision(song.division);
  stream->restart();
  std::vector<float> buffer(kAudioBlock * 2);
  for (const MidiBlock& block : song.blocks) {
    stream->queue(song.events.data() + block.offset, block.size);
    while (!notify->wait(0)) sequencer.render(buffer.data(), kAudioBlock, kRate);
  }
  stream->close();
  return notes->notes;
}

std::vector<NoteOn> parseNotes(const std::string& text) {
  std::vector<NoteOn> out;
  std::istringstream in(text);
  NoteOn note;
  while (in >> note.seconds >> note.message) out.push_back(note);
  return out;
}

TEST(MidiTiming, NoteOnsComeWithinOneAudioBlockOfTheReference) {
  const std::filesystem::path dir = testing::midiTestData();
  if (dir.empty()) GTEST_SKIP() << "no shared MIDI test data beside the checkout";
  struct Case {
    const char* file;
    const char* reader;
  };
  const Case cases[] = {
      {"dink-dance.mid", "mido"},          {"dink-1003.mid", "mido"},
      {"pinball-hurd-intro.mid", "mido"},  {"test-c-major-scale.mid", "mido"},
      {"test-running-status-metaevent.mid", "mido"}, {"test-vlq-4-byte.mid", "mido"},
      {"test-running-status-sysex.mid", "midicsv"},  {"test-corrupt-file-missing-byte.mid", "midicsv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::optional<MidiSong> song = convertMidiSong(testing::readBytes(dir / c.file));
    ASSERT_TRUE(song);
    const std::vector<NoteOn> ours = playOnce(*song);
    std::string why;
    const std::optional<std::string> reference = testing::referenceTimeline("notes", c.reader, dir / c.file, why);
    if (!reference) GTEST_SKIP() << why;
    const std::vector<NoteOn> theirs = parseNotes(*reference);
    ASSERT_EQ(ours.size(), theirs.size()) << why;
    ASSERT_FALSE(ours.empty());
    double worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_EQ(ours[i].message, theirs[i].message) << "note " << i;
      worst = std::max(worst, std::abs(ours[i].seconds - theirs[i].seconds));
    }
    EXPECT_LE(worst * kRate, kAudioBlock);
    // In fact every note falls within a frame of the reference (whose
    // times are printed to the microsecond).
    EXPECT_LE(worst * kRate, 1.1);
  }
}

}  // namespace
}  // namespace vantor::sound
