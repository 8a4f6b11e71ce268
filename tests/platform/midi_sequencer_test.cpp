/*
 * Queues hand-built event blocks on a MidiSequencer and checks at which rendered frame each
 * message reaches the synth. RecordingSynth counts the frames it is asked for and stamps each
 * message with that count, so the recorded lists show where within a render the sequencer sent it.
 * Time moves only through calls to render(), which makes the expected frames exact. One event
 * object reports opening, a finished block and closing; a successful wait uses the signal up, so
 * the opening signal must be taken before a wait can mean a finished block.
 */
#include "platform/midi_sequencer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/posix/thread_sync.h"

namespace vantor::platform {
namespace {

// Remembers at which frame each message came.
struct Heard {
  // Frames rendered before the message came, counted from the synth's creation and not from the
  // stream's start.
  int64_t frame;
  uint32_t message;  // a short message, or the length of a long one | 0x80000000
  bool operator==(const Heard&) const = default;
};

class RecordingSynth final : public MidiSynth {
 public:
  explicit RecordingSynth(std::vector<Heard>& heard) : heard_(heard) {}
  void shortMessage(uint32_t message) override { heard_.push_back({frames_, message}); }
  void longMessage(const uint8_t*, size_t size) override {
    // The top bit keeps lengths apart from the short messages used here, which stay below
    // 0x01000000: six bytes give 0x80000006.
    heard_.push_back({frames_, 0x80000000u | static_cast<uint32_t>(size)});
  }
  void allNotesOff() override { heard_.push_back({frames_, 0xFFFFFFFFu}); }
  void render(float*, int frames, int) override { frames_ += frames; }

 private:
  std::vector<Heard>& heard_;
  int64_t frames_ = 0;
};

constexpr uint32_t kAllOff = 0xFFFFFFFFu;

// Low byte first: noteOn(60) is 0x00643C90 and goes out as 90 3C 64 00.
void word(std::vector<uint8_t>& out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}
// Twelve bytes: the ticks since the event before, a zero word and the event. The caller appends
// the data of a long event itself.
void event(std::vector<uint8_t>& out, uint32_t delta, uint32_t eventWord) {
  word(out, delta);
  word(out, 0);
  word(out, eventWord);
}
uint32_t noteOn(int key) { return 0x90u | static_cast<uint32_t>(key) << 8 | 100u << 16; }

class SequencerTest : public ::testing::Test {
 protected:
  SequencerTest() : sequencer_(nullptr, std::make_unique<RecordingSynth>(heard_)), notify_(sync_.createEvent(true, false)) {}

  // Takes the signal that opening gives, so that the next successful wait on notify_ stands for
  // something the test did later.
  std::unique_ptr<MidiStream> open() {
    auto stream = sequencer_.openStream(*notify_);
    EXPECT_TRUE(notify_->wait(0));  // opened
    return stream;
  }
  // Renders `frames` frames in pieces of `piece`.
  void play(int frames, int piece = 1000) {
    // Two floats a frame, for stereo.
    std::vector<float> buffer(static_cast<size_t>(piece) * 2);
    while (frames > 0) {
      const int n = std::min(frames, piece);
      sequencer_.render(buffer.data(), n, 44100);
      frames -= n;
    }
  }
  // Leaves out the all-notes-off entries, for tests that care only about the messages from the
  // blocks.
  std::vector<Heard> notes() const {
    std::vector<Heard> out;
    for (const Heard& h : heard_) {
      if (h.message != kAllOff) out.push_back(h);
    }
    return out;
  }

  // Declared before sequencer_, whose synth keeps a reference to it; in the same way sync_ must
  // exist before it can create notify_.
  std::vector<Heard> heard_;
  MidiSequencer sequencer_;
  ThreadSync sync_;
  std::unique_ptr<WaitableEvent> notify_;
};

TEST_F(SequencerTest, PlacesEventsAtTheirFrameWithTempoAndDivision) {
  struct Case {
    const char* what;
    uint16_t division;
    uint32_t tempo;  // 0: none
    uint32_t delta;
    int64_t frame;
  };
  // Without a tempo event a quarter lasts 500000 microseconds, 22050 frames. A division with the
  // top bit set is SMPTE: 0xE728 has the high byte -25 and the low byte 40, so 1000 ticks a
  // second; 0xE3 is -29 and stands for 29.97, so 2997 ticks take 100 seconds.
  const Case cases[] = {
      {"default tempo, 96 per quarter", 96, 0, 96, 22050},
      {"tempo 250000", 96, 250000, 96, 11025},
      {"480 per quarter, one tick", 480, 0, 1, 45},  // 45.9375: the frame it falls in
      {"SMPTE 25 fps x 40", 0xE728, 0, 1000, 44100},
      {"SMPTE 29.97 fps x 1", 0xE301, 0, 2997, 4410000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Heard> heard;
    MidiSequencer sequencer(nullptr, std::make_unique<RecordingSynth>(heard));
    std::vector<uint8_t> block;
    // At delta 0, so the tempo holds before the first note's delta is measured.
    if (c.tempo != 0) event(block, 0, kMidiTempoEvent | c.tempo);
    event(block, c.delta, noteOn(60));
    event(block, c.delta, noteOn(62));
    auto stream = sequencer.openStream(*notify_);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(notify_->wait(0));  // opened
    ASSERT_TRUE(stream->setTimeDivision(c.division));
    ASSERT_TRUE(stream->queue(block.data(), block.size()));
    ASSERT_TRUE(stream->restart());
    std::vector<float> buffer(777 * 2);
    // Pieces of 777 frames do not line up with the events, so the sequencer has to split a render
    // at the event to get the frame right.
    for (int64_t left = c.frame * 2 + 10; left > 0; left -= 777) sequencer.render(buffer.data(), 777, 44100);
    // The second note is reckoned from the exact time of the first, not from its rounded frame:
    // two ticks of 45.9375 make 91.875, hence 91 and not 90.
    const std::vector<Heard> expected{{c.frame, noteOn(60)}, {c.frame * 2 + (c.frame == 45 ? 1 : 0), noteOn(62)}};
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(notify_->wait(0));  // the block is done
    stream->close();
    EXPECT_TRUE(notify_->wait(0));  // closed
  }
}

TEST_F(SequencerTest, BlocksFollowOnWithoutLosingTimeAndLateOnesCatchUp) {
  std::vector<uint8_t> first, second, third;
  event(first, 100, noteOn(60));
  event(second, 4410, noteOn(62));  // 96 per quarter: 4410 ticks = 22.96875 s
  event(third, 0, noteOn(64));
  auto stream = open();
  ASSERT_TRUE(stream->setTimeDivision(96));
  ASSERT_TRUE(stream->queue(first.data(), first.size()));
  ASSERT_TRUE(stream->queue(second.data(), second.size()));
  ASSERT_TRUE(stream->restart());
  play(2'000'000);
  EXPECT_TRUE(notify_->wait(0));  // both blocks done
  // The third block comes late: its event was due at the second's frame,
  // so it is played at the first frame of the next render.
  ASSERT_TRUE(stream->queue(third.data(), third.size()));
  play(500);
  const int64_t a = 100 * 22050 / 96;  // 22968.75
  // The fraction must carry over from block to block: 4510 ticks are 1035890.625 frames, while
  // rounding each block down by itself would give 22968 + 1012921 = 1035889.
  const int64_t b = (100 + 4410) * 22050 / 96;
  const std::vector<Heard> expected{{a, noteOn(60)}, {b, noteOn(62)}, {2'000'000, noteOn(64)}};
  EXPECT_EQ(notes(), expected);
  uint32_t ms = 0;
  ASSERT_TRUE(stream->positionMs(ms));
  // The clock runs on after the last block is used up. The product, 2000500000, still fits 32
  // bits.
  EXPECT_EQ(ms, 2'000'500u * 1000u / 44100u);
}

TEST_F(SequencerTest, PauseHoldsTheClockAndStopHandsTheBlockBack) {
  std::vector<uint8_t> block;
  event(block, 96, noteOn(60));
  event(block, 96, noteOn(62));
  auto stream = open();
  ASSERT_TRUE(stream->setTimeDivision(96));
  ASSERT_TRUE(stream->queue(block.data(), block.size()));
  play(1000);  // a new stream is paused: nothing moves
  // Any value but 0, so that the check shows positionMs wrote to it.
  uint32_t ms = 99;
  ASSERT_TRUE(stream->positionMs(ms));
  EXPECT_EQ(ms, 0u);
  ASSERT_TRUE(stream->restart());
  play(30000);
  ASSERT_TRUE(stream->pause());
  play(100000);  // paused: no time passes, the sounding notes are ended
  ASSERT_TRUE(stream->positionMs(ms));
  EXPECT_EQ(ms, 30000u * 1000u / 44100u);
  ASSERT_TRUE(stream->restart());
  play(20000);
  // The synthesizer renders all along (paused or not): 1000 frames before
  // the restart, 100 000 while paused.
  const std::vector<Heard> expected{{1000 + 22050, noteOn(60)}, {31000, kAllOff}, {131000 + 44100 - 30000, noteOn(62)}};
  EXPECT_EQ(heard_, expected);
  EXPECT_TRUE(notify_->wait(0));  // done with the block

  std::vector<uint8_t> again;
  event(again, 96, noteOn(64));
  ASSERT_TRUE(stream->queue(again.data(), again.size()));
  // Stopping gives the queued block back and sets the position to zero, where pausing kept both.
  // The long play below shows that the block's note is gone for good.
  ASSERT_TRUE(stream->stop());
  EXPECT_TRUE(notify_->wait(0));  // handed back unplayed
  ASSERT_TRUE(stream->positionMs(ms));
  EXPECT_EQ(ms, 0u);
  play(100000);
  EXPECT_EQ(notes().size(), 2u);
}

TEST_F(SequencerTest, LongMessagesAndNoOps) {
  std::vector<uint8_t> block;
  event(block, 10, kMidiLongEvent | 6);
  // Six bytes of message and two of padding, so that the next event starts on a whole word.
  for (uint8_t b : {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0x00}) block.push_back(b);
  event(block, 10, kMidiNopEvent);
  event(block, 0, kMidiLongEvent | 200);  // runs past the block: not sent
  auto stream = open();
  ASSERT_TRUE(stream->setTimeDivision(441));  // 441 per quarter at 120/min: 50 frames a tick
  ASSERT_TRUE(stream->queue(block.data(), block.size()));
  ASSERT_TRUE(stream->restart());
  play(5000);
  // Ten ticks of 50 frames. The no-op only lets time pass, and the block still counts as done
  // although its last event was not sent.
  const std::vector<Heard> expected{{500, 0x80000006u}};
  EXPECT_EQ(notes(), expected);
  EXPECT_TRUE(notify_->wait(0));

  // The output gets an event of its own, so its signals cannot be taken for those of the stream,
  // which is still open.
  auto reset = sync_.createEvent(true, false);
  auto output = sequencer_.openOutput(*reset);
  ASSERT_TRUE(output);
  EXPECT_TRUE(reset->wait(0));
  const uint8_t gm[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  ASSERT_TRUE(output->sendLong(gm, sizeof gm));
  EXPECT_FALSE(reset->wait(0));  // taken at the next render
  play(10);
  EXPECT_TRUE(reset->wait(0));
  // The message goes out before the render's own ten frames, so it carries the 5000 frames played
  // earlier.
  EXPECT_EQ(heard_.back(), (Heard{5000, 0x80000006u}));
  output->close();
  EXPECT_TRUE(reset->wait(0));
}

TEST_F(SequencerTest, RefusesWhatCannotPlay) {
  auto stream = open();
  EXPECT_FALSE(sequencer_.openStream(*notify_));  // one stream at a time
  // With zero ticks to a quarter a tick would have no length.
  EXPECT_FALSE(stream->setTimeDivision(0));
  EXPECT_FALSE(stream->setTimeDivision(0xE500));  // 27 frames a second: no such rate
  // Half an event: too short for even one set of three words.
  const uint8_t odd[6] = {};
  EXPECT_FALSE(stream->queue(odd, sizeof odd));
  EXPECT_FALSE(stream->queue(odd, 0));
  stream->close();
  EXPECT_FALSE(stream->restart());  // closed

  // Without a synth there is nothing to play on, so neither kind of opening succeeds.
  MidiSequencer none(nullptr, nullptr);
  EXPECT_FALSE(none.openStream(*notify_));
  EXPECT_FALSE(none.openOutput(*notify_));
}

}  // namespace
}  // namespace vantor::platform
