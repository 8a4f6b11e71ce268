#include "platform/fluidsynth/fluid_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace vantor::platform {
namespace {

// FluidSynth is opened when the first synthesizer is made: the synthesizer
// it gives plays a note, and a file that is no SoundFont is said so.
TEST(FluidSynth, PlaysANoteFromTheSystemSoundFont) {
  const std::string soundFont = chooseSoundFont("", systemSoundFonts());
  if (soundFont.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed (timgm6mb-soundfont)";
  std::string error;
  std::unique_ptr<MidiSynth> synth = makeFluidSynth(soundFont, 1.0, 44100, error);
  ASSERT_TRUE(synth) << error;
  synth->shortMessage(0x7F3C90);  // note on, middle C, loudest
  std::vector<float> out(4410 * 2, 0.0f);
  synth->render(out.data(), 4410, 44100);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.001f);
}

TEST(FluidSynth, AFileThatIsNoSoundFontIsAnError) {
  const std::string notSoundFont = testing::TempDir() + "/not-a-soundfont.sf2";
  std::ofstream(notSoundFont) << "just text";
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {{notSoundFont, "cannot load the SoundFont"}, {notSoundFont + ".missing", "no such SoundFont file"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(makeFluidSynth(c.path, 1.0, 44100, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vantor::platform
