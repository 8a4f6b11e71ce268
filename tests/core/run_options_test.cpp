/*
 * Hands argument lists to parseRunOptions and checks what comes back: a filled options value, or
 * an empty one with the reason in error. Settings of the run itself land directly in the result,
 * those of the engine in its nested engine part, and the word without dashes becomes the command
 * line. Nothing is started, so the tests share no state.
 */
#include "core/run_options.h"

#include <gtest/gtest.h>

namespace vantor::core {
namespace {

TEST(RunOptionsTest, ReadsEveryOption) {
  std::string error;
  // Values come in both spellings, joined by = and as the next word. --script passes in this list
  // although the rejection test below refuses it alone, so whether it is valid depends on the
  // other options given.
  auto options = parseRunOptions({"--headless", "--script", "s.txt", "--state-out=st.json", "--screenshot-out", "a.png",
                                  "--max-steps", "10", "--max-time", "500", "--clock", "real", "--config-dir", "cfg",
                                  "--variant", "3.14a", "--scale", "2", "--filter", "linear", "--renderer", "software", "--fullscreen",
                                  "--soundfont", "sf.sf2", "--midi-gain", "0.5", "--mute", "--font-gothic", "g.ttf",
                                  "--font-mincho", "m.ttf", "--save-dir", "saves", "--trace", "game"},
                                 error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->scriptPath, "s.txt");
  EXPECT_EQ(options->stateOut, "st.json");
  EXPECT_EQ(options->maxSteps, 10u);
  EXPECT_EQ(options->maxTimeMs, 500u);
  EXPECT_EQ(options->virtualClock, false);
  EXPECT_EQ(options->engine.variant, Variant::V314a);
  EXPECT_EQ(options->scale, 2);
  EXPECT_EQ(options->linearFilter, true);
  EXPECT_EQ(options->renderer, platform::RendererChoice::Software);
  EXPECT_EQ(options->engine.fullScreen, true);
  EXPECT_DOUBLE_EQ(options->engine.midiGain, 0.5);
  EXPECT_TRUE(options->engine.mute);
  EXPECT_TRUE(options->engine.trace);
  EXPECT_EQ(options->engine.saveDirectory, "saves");
  EXPECT_EQ(options->commandLine, "game");
}

TEST(RunOptionsTest, TheConfigurationSwitchIsTheCommandLine) {
  std::string error;
  // The slash form looks like an absolute path and the dash form like an option, yet each is kept
  // whole, prefix included.
  for (const char* sw : {"-R=MyGame", "-r=MyGame", "/R=MyGame"}) {
    auto options = parseRunOptions({"--headless", sw}, error);
    ASSERT_TRUE(options) << sw << ": " << error;
    EXPECT_EQ(options->commandLine, sw);
  }
}

TEST(RunOptionsTest, RejectsBadOptions) {
  // Some of these are well formed but refused on their own, such as --script s and --clock
  // virtual. -x shows that a single dash is not let through in general, and "a", "b" that a second
  // bare word is an error.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},       {"--max-steps"},          {"--max-steps", "x"}, {"--clock", "fast"},
      {"--variant", "4"}, {"--scale", "0"},         {"--filter", "cubic"}, {"--renderer", "vulkan"}, {"--script", "s"},
      {"a", "b"},         {"--midi-gain", "lots"},  {"-x"},                {"--clock", "virtual"},
  };
  for (const auto& args : bad) {
    // Declared inside the loop so that a message from the previous case cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(parseRunOptions(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace vantor::core
