// The host window on the headless backend: caption and title, the cursor
// table, the quit question, and the end of the run from outside.
#include "host/host_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "archive/configuration.h"
#include "platform/backend.h"
#include "tests/support/run_program.h"

namespace vantor::host {
namespace {

class HostWindowTest : public ::testing::Test {
 protected:
  void start(const std::string& script) {
    platform::BackendOptions options;
    options.configDir = (dir_ / "config").string();
    options.virtualClock = true;
    options.scriptText = script;
    std::string error;
    backend_ = platform::makeHeadlessBackend(options, error);
    ASSERT_NE(backend_, nullptr) << error;
    run_ = std::make_unique<RunControl>(backend_->platform().clock.ticks(), 0, 0);
    host_ = std::make_unique<HostWindow>(backend_->platform(), *run_);
    ASSERT_TRUE(host_->create(640, 400, 0));
  }
  // Pumps until the queue is empty (the script acts at each pump).
  void pumpAll() {
    for (int i = 0; i < 20; ++i) host_->pumpOneMessage();
  }

  testing::TempDir dir_;
  std::unique_ptr<platform::Backend> backend_;
  std::unique_ptr<RunControl> run_;
  std::unique_ptr<HostWindow> host_;
};

TEST_F(HostWindowTest, TitleMakesTheCaptionAndAnEmptyOneRestoresIt) {
  start("");
  EXPECT_EQ(host_->caption(), "Vantor3.6 Ver.3.14");
  host_->setTitle("Game");
  EXPECT_EQ(host_->title(), "Game");
  EXPECT_EQ(host_->caption(), "Game - Vantor3.6 Ver.3.14");
  host_->setTitle("");
  EXPECT_EQ(host_->title(), "");
  EXPECT_EQ(host_->caption(), "Vantor3.6 Ver.3.14");
}

TEST_F(HostWindowTest, CursorShapesOutsideTheTableChangeNothing) {
  start("");
  EXPECT_EQ(host_->setCursorShape(13), 0);
  EXPECT_EQ(host_->setCursorShape(14), 13);
  EXPECT_EQ(host_->cursorShape(), 13);
  EXPECT_EQ(host_->setCursorShape(-1), 13);
  EXPECT_EQ(host_->setCursorShape(2), 13);
}

TEST_F(HostWindowTest, QuitQuestionNamesTheTitleAndNoLeavesEverything) {
  start("close\nanswer no\nclose\nanswer yes\n");
  host_->setTitle("Game");
  pumpAll();
  const auto& boxes = backend_->boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // "Game を終了しますか？", captioned with the product text.
  EXPECT_EQ(boxes[0].text, "Game を終了しますか？");
  EXPECT_EQ(boxes[0].caption, "Vantor3.6 Ver.3.14");
  EXPECT_EQ(boxes[0].answer, platform::BoxAnswer::No);
  EXPECT_EQ(boxes[1].answer, platform::BoxAnswer::Yes);
  EXPECT_TRUE(host_->quitRequested());
  EXPECT_EQ(run_->reason(), EndReason::Quit);
}

// Alt+Enter (the menu command 40001) switches and the game's own
// full-screen flag remembers the mode for the next run.
TEST_F(HostWindowTest, AltEnterSwitchesFullScreenAndTheFlagRemembersIt) {
  start("menu 40001\nwait 10\nmenu 40001\nwait 10\nmenu 40001\n");
  archive::Configuration configuration(backend_->platform().config);
  std::vector<int> modes;
  std::vector<std::optional<bool>> flags;
  for (int i = 0; i < 200 && modes.size() < 3; ++i) {
    const int before = host_->displayMode();
    backend_->platform().events.idlePoll();
    host_->pumpOneMessage();
    if (host_->displayMode() != before) {
      modes.push_back(host_->displayMode());
      flags.push_back(configuration.readFullScreenFlag());
    }
  }
  EXPECT_EQ(modes, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(flags, (std::vector<std::optional<bool>>{true, false, true}));
}

TEST_F(HostWindowTest, TheQuitMessageComesOnlyAfterTheWindowIsDestroyed) {
  start("");
  EXPECT_TRUE(host_->pumpOneMessage());
  host_->setQuitRequested();
  host_->destroyWindow();
  bool quit = false;
  for (int i = 0; i < 5 && !quit; ++i) quit = !host_->pumpOneMessage();
  EXPECT_TRUE(quit);
}

TEST_F(HostWindowTest, TheFirstReasonToEndWins) {
  start("quit\n");
  run_->end(EndReason::MaxSteps);
  pumpAll();
  EXPECT_TRUE(host_->quitRequested());
  EXPECT_EQ(run_->reason(), EndReason::MaxSteps);
}

}  // namespace
}  // namespace vantor::host
