#include "sound/mixer.h"

#include <gtest/gtest.h>

#include "archive/configuration.h"
#include "sound/mixer_panel.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "tests/support/fake_audio_output.h"

namespace vantor::sound {
namespace {

// A mixer with all seven controls, recording what it was given.
class FakeControls final : public MixerControls {
 public:
  bool open() override { return true; }
  void close() override {}
  bool hasVolume(int) const override { return true; }
  bool hasMute(int) const override { return true; }
  bool setVolume(int control, uint16_t value) override {
    volumes[control] = value;
    return true;
  }
  bool setMute(int control, bool muted) override {
    mutes[control] = muted;
    return true;
  }
  uint16_t volume(int control) const override { return volumes[control]; }
  bool mute(int control) const override { return mutes[control]; }

  std::array<std::atomic<uint16_t>, kMixerControlCount> volumes{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x1111, 0x2222, 0x3333};
  std::array<std::atomic<bool>, kMixerControlCount> mutes{};
};

// The mixer on the headless platform's virtual clock; the stop actions are
// recorded, and a request for them is counted.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::BackendOptions options;
    options.virtualClock = true;
    std::string error;
    backend = platform::makeHeadlessBackend(options, error);
    ASSERT_TRUE(backend) << error;
  }
  void open(MixerControls& c, const RoutingValues& routing = {}) {
    auto& p = backend->platform();
    mixer = std::make_unique<Mixer>(
        c, p.sync, p.clock, [this](int line) { stopped.push_back(line); }, [this] { ++requests; });
    ASSERT_TRUE(mixer->openMixer(routing));
  }
  void sleep(uint32_t ms) { backend->platform().clock.sleep(ms); }
  void TearDown() override { mixer.reset(); }

  std::unique_ptr<platform::Backend> backend;
  FakeControls controls;
  std::unique_ptr<Mixer> mixer;
  std::vector<int> stopped;
  std::atomic<int> requests{0};
};

TEST_F(MixerTest, FadeArithmeticInEngineTime) {
  open(controls);
  EXPECT_FALSE(mixer->startFade(1, 100, 101, false)) << "a target above 100";
  EXPECT_FALSE(mixer->startFade(4, 100, 50, false)) << "no such line";

  ASSERT_TRUE(mixer->startFade(3, 0, 40, false));
  sleep(1);
  EXPECT_TRUE(mixer->fadeFinished(3));
  EXPECT_EQ(mixer->linePercentage(3), 40) << "a fade over 0 ms sets its target at once";
  EXPECT_EQ(controls.volumes[3], 255 * 256 * 40 / 100);

  ASSERT_TRUE(mixer->startFade(1, 1000, 0, false));
  sleep(505);
  EXPECT_FALSE(mixer->fadeFinished(1));
  EXPECT_NEAR(mixer->linePercentage(1), 50, 1);
  EXPECT_EQ(controls.volumes[1], 255u * 256 * mixer->linePercentage(1) / 100);
  sleep(600);
  EXPECT_TRUE(mixer->fadeFinished(1));
  EXPECT_EQ(mixer->linePercentage(1), 0);
  EXPECT_EQ(controls.volumes[1], 0);
  EXPECT_TRUE(stopped.empty());
}

TEST_F(MixerTest, StopActionsOfEachLine) {
  open(controls);
  // A fade that ends by itself asks for its stop; the engine's thread runs it.
  ASSERT_TRUE(mixer->startFade(2, 100, 0, true));
  sleep(200);
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(stopped.empty()) << "not on the fade's thread";
  mixer->runPendingStops();
  EXPECT_EQ(stopped, std::vector<int>{2});
  EXPECT_EQ(mixer->linePercentage(2), 0);

  // Stopping a fade jumps to its target and performs its stop action.
  stopped.clear();
  ASSERT_TRUE(mixer->startFade(0, 5000, 20, true));
  sleep(1000);
  mixer->stopFade(0);
  EXPECT_EQ(stopped, std::vector<int>{0});
  EXPECT_EQ(mixer->linePercentage(0), 20);

  // A new fade on a line first completes the old one, stop action included.
  stopped.clear();
  ASSERT_TRUE(mixer->startFade(3, 5000, 10, true));
  sleep(100);
  ASSERT_TRUE(mixer->startFade(3, 1000, 100, false));
  EXPECT_EQ(stopped, std::vector<int>{3});
  sleep(10);
  EXPECT_NEAR(mixer->linePercentage(3), 11, 1) << "the new fade starts where the old one ended";
  sleep(1000);
  EXPECT_TRUE(mixer->fadeFinished(3));
  EXPECT_EQ(mixer->linePercentage(3), 100);
  EXPECT_EQ(stopped, std::vector<int>{3});
}

// What one game leaves on the lines is gone for the next: a running fade,
// a finished one, a stop still pending; the user's level stays.
TEST_F(MixerTest, ARestartEndsTheFadesAndBringsTheLinesBack) {
  open(controls);
  mixer->applyLine(1, 0x8000, std::nullopt);
  ASSERT_TRUE(mixer->startFade(0, 100, 30, false));
  ASSERT_TRUE(mixer->startFade(1, 5000, 0, false));
  ASSERT_TRUE(mixer->startFade(2, 50, 0, true));
  sleep(200);
  ASSERT_EQ(requests, 1);
  ASSERT_TRUE(stopped.empty());
  mixer->restartFades();
  EXPECT_EQ(stopped, std::vector<int>{2}) << "the pending stop is performed, not left to the next game";
  for (int line = 0; line < kLineCount; ++line) {
    EXPECT_TRUE(mixer->fadeFinished(line)) << line;
    EXPECT_EQ(mixer->linePercentage(line), 100) << line;
  }
  EXPECT_EQ(mixer->userLevel(1), 0x80);
  EXPECT_EQ(controls.volumes[1], 0x8000);
  sleep(5000);
  EXPECT_EQ(mixer->linePercentage(1), 100) << "no fade thread outlives the restart";
}

TEST_F(MixerTest, LevelsFromTheControlsAndInputsThatFollowALine) {
  struct Case {
    uint16_t volume;
    uint8_t level;
  };
  for (const Case& c : {Case{0xFFFF, 255}, Case{0xFF80, 255}, Case{0x7F80, 128}, Case{0x7F7F, 127}, Case{0, 0}}) {
    FakeControls fake;
    fake.volumes[1] = c.volume;
    open(fake, {1, 2, 7});  // line input follows the CD, aux the MIDI, the microphone nothing (7 reads as 0)
    EXPECT_EQ(mixer->userLevel(1), c.level) << c.volume;
    EXPECT_EQ(fake.volumes[4], c.volume) << "the line input has the CD's volume";
    EXPECT_EQ(fake.volumes[5], 0xFFFF);
    EXPECT_EQ(fake.volumes[6], 0x3333);
    EXPECT_EQ(mixer->routing(2), Routing::None);

    mixer->applyLine(1, 0x8000, 50);
    EXPECT_EQ(mixer->userLevel(1), 128);
    EXPECT_EQ(fake.volumes[1], 0x4000);
    EXPECT_EQ(fake.volumes[4], 0x4000) << "the follower gets the same value";
    EXPECT_EQ(fake.volumes[5], 0xFFFF);

    const RoutingValues kept = mixer->shutDownMixer();
    EXPECT_EQ(kept, (RoutingValues{1, 2, 0}));
    EXPECT_EQ(fake.volumes[1], 128 * 256) << "back at the level, 100 %";
    EXPECT_EQ(fake.volumes[4], 0x1111) << "the inputs get their volumes from the start";
    EXPECT_EQ(fake.volumes[6], 0x3333);
    mixer.reset();
  }
}

// The gain law of our own mixer: a line's samples are scaled by its
// volume / 65535, the whole mix by the main line's.
TEST_F(MixerTest, OwnMixerGains) {
  testing::FakeAudioOutput output;
  OutputMixer own(output, nullptr);
  open(own);
  EXPECT_FALSE(own.hasVolume(4));
  EXPECT_FALSE(own.setVolume(6, 1));
  mixer->applyLine(3, std::nullopt, 50);
  EXPECT_NEAR(output.lineGains_[static_cast<size_t>(platform::AudioLine::Wave)], 0.498f, 0.001f);
  mixer->applyLine(0, 0x8000, std::nullopt);
  EXPECT_NEAR(output.mainGain_, 0.5f, 0.001f);
  own.setMute(2, true);
  EXPECT_EQ(output.lineGains_[static_cast<size_t>(platform::AudioLine::Midi)], 0.0f);
}

// Without mixer access fades still move the percentages and stop the
// sound; the levels read as 0 and nothing is sent anywhere.
TEST_F(MixerTest, WithoutMixerAccess) {
  NoMixerAccess none;
  open(none);
  EXPECT_EQ(mixer->userLevel(0), 0);
  ASSERT_TRUE(mixer->startFade(2, 100, 0, true));
  sleep(200);
  EXPECT_TRUE(mixer->fadeFinished(2));
  EXPECT_EQ(mixer->linePercentage(2), 0);
  EXPECT_EQ(stopped, std::vector<int>{2});
  // The window's controls are all disabled; the fade bar moved.
  MixerPanel panel(*mixer);
  const platform::VolumeWindowView view = panel.view();
  for (const auto& line : view.lines) {
    EXPECT_FALSE(line.hasVolume);
    EXPECT_FALSE(line.hasMute);
  }
  for (const auto& input : view.inputs) EXPECT_FALSE(input.enabled);
  EXPECT_EQ(view.lines[2].fade, 0);
  EXPECT_EQ(view.lines[0].fade, 100);
}

// The slider steps of the volume window, from a line at level 128, at the
// top and at the bottom.
TEST(SliderValueTest, StepTable) {
  using platform::SliderMove;
  struct Case {
    SliderMove move;
    uint8_t level;
    int position;
    uint16_t value;
  };
  const Case cases[] = {
      {SliderMove::LineUp, 128, 0, 129 * 256},      {SliderMove::LineDown, 128, 0, 127 * 256},
      {SliderMove::LineUp, 255, 0, 0xFFFF},         {SliderMove::LineDown, 0, 0, 0},
      {SliderMove::LineUp, 254, 0, 0xFF00},         {SliderMove::PageUp, 128, 0, 179 * 256},
      {SliderMove::PageDown, 128, 0, 77 * 256},     {SliderMove::PageUp, 230, 0, 0xFFFF},
      {SliderMove::PageDown, 20, 0, 0},             {SliderMove::Top, 3, 200, 0xFFFF},
      {SliderMove::Bottom, 200, 3, 0},              {SliderMove::Drag, 0, 0, 0xFFFF},
      {SliderMove::Drag, 0, 255, 0},                {SliderMove::Drag, 0, 128, 257 * 127},
      {SliderMove::Drag, 0, 300, 0},                {SliderMove::Drag, 0, -4, 0xFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sliderValue(c.move, c.level, c.position), c.value)
        << static_cast<int>(c.move) << " from " << int(c.level) << " at " << c.position;
  }
}

// What the volume window shows and what its controls do: the sliders put
// the level on the line (scaled by its fade), the top is loud, the inputs
// that do not exist here are disabled and keep their routing.
TEST_F(MixerTest, ThePanelWorksTheLines) {
  testing::FakeAudioOutput output;
  OutputMixer own(output, nullptr);
  open(own, {2, 0, 1});
  MixerPanel panel(*mixer);
  platform::VolumeWindowView view = panel.view();
  for (const auto& line : view.lines) {
    EXPECT_TRUE(line.hasVolume);
    EXPECT_TRUE(line.hasMute);
    EXPECT_EQ(line.position, 0) << "full volume is the top";
    EXPECT_EQ(line.fade, 100);
  }
  for (const auto& input : view.inputs) EXPECT_FALSE(input.enabled);
  EXPECT_EQ(view.inputs[0].follows, 2);
  EXPECT_EQ(view.inputs[2].follows, 1);

  panel.moveSlider(3, platform::SliderMove::Drag, 128);
  EXPECT_EQ(own.volume(3), 257 * 127);
  EXPECT_EQ(panel.view().lines[3].position, 128) << "level 127 (0x7F7F / 256)";
  ASSERT_TRUE(mixer->startFade(3, 0, 50, false));
  sleep(1);
  EXPECT_EQ(panel.view().lines[3].fade, 50);
  panel.moveSlider(3, platform::SliderMove::LineUp, 0);
  EXPECT_EQ(own.volume(3), 128 * 256 / 2) << "the new level, at the line's 50 %";
  EXPECT_NEAR(output.lineGains_[static_cast<size_t>(platform::AudioLine::Wave)], 16384.0f / 65535, 1e-5f);

  panel.muteLine(2, true);
  EXPECT_TRUE(panel.view().lines[2].muted);
  EXPECT_EQ(output.lineGains_[static_cast<size_t>(platform::AudioLine::Midi)], 0.0f);
  panel.routeInput(0, 0);  // a list that is disabled changes nothing
  EXPECT_EQ(mixer->routing(0), Routing::Midi);
  EXPECT_EQ(mixer->shutDownMixer(), (RoutingValues{2, 0, 1}));
}

// Our mixer keeps its levels and mutes from one run to the next in the
// configuration store, beside the routing; a run that changes nothing
// writes nothing, and a stored value that is no volume is ignored.
TEST_F(MixerTest, LevelsAreKeptBetweenRuns) {
  platform::ConfigStore& store = backend->platform().config;
  testing::FakeAudioOutput output;
  {
    OutputMixer own(output, &store);
    open(own);
    mixer->shutDownMixer();
    mixer.reset();
    EXPECT_FALSE(store.readNumber(archive::kMixerKey, "WaveVolume")) << "nothing changed, nothing written";
  }
  {
    OutputMixer own(output, &store);
    open(own);
    MixerPanel(*mixer).moveSlider(3, platform::SliderMove::Drag, 192);  // 257 × 63
    mixer->setLineMute(1, true);
    mixer->shutDownMixer();
    mixer.reset();
  }
  EXPECT_EQ(store.readNumber(archive::kMixerKey, "WaveVolume"), 63u * 256);
  EXPECT_EQ(store.readNumber(archive::kMixerKey, "CDMute"), 1u);
  store.writeNumber(archive::kMixerKey, "MIDIVolume", 0x10000);
  {
    OutputMixer own(output, &store);
    open(own);
    EXPECT_EQ(mixer->userLevel(3), 63);
    EXPECT_TRUE(mixer->lineMuted(1));
    EXPECT_EQ(mixer->userLevel(2), 255);
    EXPECT_NEAR(output.lineGains_[static_cast<size_t>(platform::AudioLine::Wave)], 63.0f * 256 / 65535, 1e-4f);
    EXPECT_EQ(output.lineGains_[static_cast<size_t>(platform::AudioLine::Cd)], 0.0f);
    mixer->shutDownMixer();
    mixer.reset();
  }
}

}  // namespace
}  // namespace vantor::sound
