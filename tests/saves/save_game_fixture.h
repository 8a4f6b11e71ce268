// A headless engine running a real game written into a scratch folder (the
// current directory while the test runs), so that loads can resume on
// the game's pages; the 26 slots are "ASLEEP.QVK" to "ZSLEEP.QVK".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/discovery.h"
#include "testkit/game_builder.h"
#include "tests/core/decoder_fixture.h"
#include "tests/support/scratch_directory.h"

namespace vantor::testing {

class SaveGame {
 public:
  explicit SaveGame(const std::string& script = "") : f(script), before_(std::filesystem::current_path()) {}
  ~SaveGame() { std::filesystem::current_path(before_); }

  std::filesystem::path game() const { return scratch_.path() / "game"; }
  std::filesystem::path slot(char letter) const { return game() / (std::string(1, letter) + "SLEEP.QVK"); }

  // Writes the game and starts it at page 1; the game folder becomes current.
  void start(const std::string& source) {
    std::string error;
    ASSERT_TRUE(testkit::writeGameFromAssembly(game(), source, "save.vsa", error)) << error;
    archive::Configuration configuration(f.platform().config);
    archive::VolumeNames names;
    ASSERT_TRUE(archive::discoverVolumeNames(game().string(), f.platform(), configuration, names));
    ASSERT_TRUE(f.decoder().start(nullptr, names));
  }
  // Runs a page of statements (followed by 'O') in the game folder without a game.
  void runBody(const std::string& body) {
    std::filesystem::create_directories(game());
    std::filesystem::current_path(game());
    archive::VolumeNameTable names{};
    for (char c = 'A'; c <= 'Z'; ++c) names[static_cast<size_t>(c - 'A' + 1)] = std::string(1, c) + "SLEEP.QVK";
    f.decoder().saves().setSlotNames(names);
    pages_ = testkit::assembleOrThrow("page 1\n" + body + "\n O\n");
    f.load(pages_.at(1));
    f.run();
  }
  DecoderFixture f;
  ScratchDirectory scratch_;

 private:
  std::filesystem::path before_;
  testkit::ScenarioPages pages_;
};

std::vector<uint8_t> fileBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace vantor::testing
