/*
 * Checks how settings text, and then command-line arguments, fill one RunOptions.
 * applyGameSettings gets the text, the folder that relative paths start from and a label for its
 * warnings. It stores the values it accepts and adds a warning for a line it rejects, then carries
 * on with the next. The filled options can then serve as the base that parseRunOptions works on.
 */
#include "core/game_settings.h"

#include <gtest/gtest.h>

namespace vantor::core {
namespace {

TEST(GameSettingsTest, EveryKeyWithPathsFromTheFilesFolder) {
  RunOptions options;
  std::vector<std::string> warnings;
  applyGameSettings("# the game's own settings\r\n"
                    "[vantor36]\n"
                    "soundfont = music/gm.sf2\n"
                    "midi_gain=0.25\n"
                    "  Scale = 3  \n"
                    "filter = Linear\n"
                    "fullscreen = no      ; how the run starts\n"
                    "save_dir = /var/games/saves\n"
                    "; fonts\n"
                    "font_gothic = fonts/g#1.ttf # the bold one\n"
                    "font_mincho = ../m.ttf\n",
                    "/games/one", "vantor36.ini", options, warnings);
  // front() runs only when the check fails, so it is not called on an empty list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_EQ(options.engine.soundFont, "/games/one/music/gm.sf2");
  EXPECT_DOUBLE_EQ(options.engine.midiGain, 0.25);
  EXPECT_EQ(options.scale, 3);
  EXPECT_EQ(options.linearFilter, true);
  EXPECT_EQ(options.engine.fullScreen, false);
  EXPECT_EQ(options.engine.saveDirectory, "/var/games/saves");
  // The '#' inside the file name stays, while the one after a blank starts a comment.
  EXPECT_EQ(options.fontGothic, "/games/one/fonts/g#1.ttf");
  // The path is also normalised: "/games/one" with "../m.ttf" becomes "/games/m.ttf".
  EXPECT_EQ(options.fontMincho, "/games/m.ttf");
}

TEST(GameSettingsTest, LinesThatCannotBeUsedAreLeftOutAndNamed) {
  RunOptions options;
  std::vector<std::string> warnings;
  // The last line is valid, which shows that seven rejected lines before it do not stop the
  // reading.
  applyGameSettings("scale = 40\nmidi_gain = loud\nfilter = blur\nfullscreen = maybe\ncolour = red\n"
                    "just words\nsoundfont =\nscale = fit\n",
                    "/g", "G/vantor36.ini", options, warnings);
  // The whole list is compared, so wording, order and line numbers counted from 1 all matter.
  const std::vector<std::string> expected = {
      "G/vantor36.ini:1: scale takes a number from 1 to 16, or fit (left out)",
      "G/vantor36.ini:2: midi_gain takes a number from 0 to 10 (left out)",
      "G/vantor36.ini:3: filter takes nearest or linear (left out)",
      "G/vantor36.ini:4: fullscreen takes true or false (left out)",
      "G/vantor36.ini:5: unknown key 'colour' (left out)",
      "G/vantor36.ini:6: not a 'key = value' line (left out)",
      "G/vantor36.ini:7: soundfont has no value (left out)",
  };
  EXPECT_EQ(warnings, expected);
  EXPECT_TRUE(options.fit);
  EXPECT_EQ(options.scale, 0);
  EXPECT_DOUBLE_EQ(options.engine.midiGain, 1.0);
  // A rejected value leaves the option unset, which differs from an explicit false.
  EXPECT_FALSE(options.engine.fullScreen.has_value());
}

// The command line is parsed over what the file gave: what it names wins,
// what it leaves out stays.
TEST(GameSettingsTest, TheCommandLineOverridesTheFile) {
  RunOptions base;
  std::vector<std::string> warnings;
  applyGameSettings("scale = fit\nfilter = linear\nmidi_gain = 0.5\nfullscreen = yes\n", "/g", "f", base, warnings);
  std::string error;
  auto options = parseRunOptions({"--scale", "2", "--midi-gain", "2", "game"}, error, base);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->scale, 2);
  // The file had set fit, so a scale given as a number must also clear it.
  EXPECT_FALSE(options->fit);
  EXPECT_DOUBLE_EQ(options->engine.midiGain, 2.0);
  EXPECT_EQ(options->linearFilter, true);
  EXPECT_EQ(options->engine.fullScreen, true);
}

}  // namespace
}  // namespace vantor::core
