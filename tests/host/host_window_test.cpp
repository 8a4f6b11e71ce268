// The host window on the headless backend: caption and title, the cursor
// table, the quit question, and the end of the run from outside.
#include "host/host_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "archive/configuration.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/headless/window.h"
#include "tests/support/run_program.h"

namespace vantor::host {
namespace {

// A game screen of 640 × 400 whose capture writes a small file naming
// itself.
class FakeScreen final : public AttachedScreen {
 public:
  bool paint() override { return true; }
  void displayOrigin(int& x, int& y) const override {
    x = originX;
    y = originY;
  }
  void setDisplayOrigin(int x, int y) override {
    originX = x;
    originY = y;
  }
  void visibleSize(int& width, int& height) const override {
    width = 640;
    height = 400;
  }
  bool writeBitmap(platform::Files& files, const std::string& path) override {
    written.push_back(path);
    auto file = files.open(path, platform::OpenMode::Write);
    return file != nullptr && file->write("BM", 2) == 2;
  }
  int originX = 0;
  int originY = 0;
  std::vector<std::string> written;
};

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

  platform::HeadlessWindow& window() { return dynamic_cast<platform::HeadlessWindow&>(backend_->platform().window); }
  // The label of the bar's entry `index`, or of entry `item` of its popup.
  std::string label(size_t index, int item = -1) {
    const platform::Menu menu = window().menu();
    if (index >= menu.size()) return "(none)";
    if (item < 0) return menu[index].label;
    return static_cast<size_t>(item) < menu[index].entries.size() ? menu[index].entries[item].label : "(none)";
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

// Menu 111 over the framed window; the switches relabel their items.
TEST_F(HostWindowTest, TheMenuBarFollowsTheSwitches) {
  start("menu 40004\nmenu 40005\n");
  ASSERT_EQ(window().menu().size(), 4u);
  EXPECT_EQ(label(0), "\x89\xe6\x91\x9c\x8e\xe6\x8d\x9e(&G)...");  // 画像取込(&G)...
  EXPECT_EQ(label(1), "\xb5\xcc\xdf\xbc\xae\xdd(&O)");             // ｵﾌﾟｼｮﾝ(&O)
  EXPECT_EQ(label(1, 0), "JOYPAD[\x96\xb3\x8c\xf8]");               // JOYPAD[無効]
  EXPECT_EQ(label(3), "\x95\xb6\x8e\x9a\x91\x97\x82\xe8[off]");    // 文字送り[off]
  // "ﾎﾞﾘｭｰﾑ" is greyed once the sound system has no mixer device; "(なし)"
  // always is.
  EXPECT_TRUE(window().menu()[1].entries[1].enabled);
  host_->setMixerPresent(false);
  EXPECT_FALSE(window().menu()[1].entries[1].enabled);
  EXPECT_FALSE(window().menu()[2].entries[0].entries[2].enabled);
  EXPECT_EQ(window().menu()[2].entries[2].command, platform::kAboutCommand);
  pumpAll();
  EXPECT_TRUE(host_->joypadEnabled());
  EXPECT_TRUE(host_->textAdvance());
  EXPECT_EQ(label(1, 0), "JOYPAD[\x97L\x8c\xf8]");              // JOYPAD[有効]
  EXPECT_EQ(label(3), "\x95\xb6\x8e\x9a\x91\x97\x82\xe8[on]");  // 文字送り[on]
  host_->textAdvanceOff();
  EXPECT_EQ(label(3), "\x95\xb6\x8e\x9a\x91\x97\x82\xe8[off]");
}

// Full screen: the client is the display mode for the image (640 × 480
// of the desktop's modes), the image centred in it, no menu bar; back in
// the window all is as it was.
TEST_F(HostWindowTest, FullScreenTakesTheDisplayModeForTheImage) {
  start("");
  FakeScreen screen;
  host_->attachScreen(&screen);
  host_->command(platform::kToggleFullScreenCommand);
  EXPECT_EQ(host_->displayMode(), 1);
  EXPECT_EQ(window().clientSize().width, 640);
  EXPECT_EQ(window().clientSize().height, 480);
  EXPECT_EQ(host_->clientHeight(), 480);
  EXPECT_EQ(screen.originY, 40);
  EXPECT_TRUE(window().menu().empty());
  host_->command(platform::kToggleFullScreenCommand);
  EXPECT_EQ(host_->displayMode(), 0);
  EXPECT_EQ(window().clientSize().height, 400);
  EXPECT_EQ(screen.originY, 0);
  EXPECT_EQ(window().menu().size(), 4u);
  host_->detachScreen();
}

// The capture: the chosen file is written; the next one proposes its name
// in the folder of the last (a relative answer lands there), and the
// current directory is the same afterwards. Cancelling says nothing; with
// no screen the player reads "画像取込失敗".
TEST_F(HostWindowTest, CaptureWritesTheChosenFileAndTheNextOneBesideIt) {
  const std::filesystem::path shots = dir_ / "shots";
  std::filesystem::create_directories(shots);
  start("menu 40002\nfile " + (shots / "first.bmp").string() + "\nmenu 40002\nfile second.bmp\nmenu 40002\ncancel\n");
  FakeScreen screen;
  host_->attachScreen(&screen);
  const std::string current = backend_->platform().files.currentDirectory();
  pumpAll();
  ASSERT_EQ(screen.written.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(shots / "first.bmp"));
  EXPECT_TRUE(std::filesystem::exists(shots / "second.bmp"));
  EXPECT_EQ(host_->lastCapture(), (shots / "second.bmp").string());
  EXPECT_EQ(backend_->platform().files.currentDirectory(), current);
  EXPECT_TRUE(backend_->boxes().empty());
  host_->detachScreen();
  host_->command(platform::kCaptureCommand);
  ASSERT_EQ(backend_->boxes().size(), 1u);
  EXPECT_EQ(backend_->boxes()[0].text, "画像取込失敗");
  EXPECT_EQ(backend_->boxes()[0].caption, "Vantor3.6 Ver.3.14");
}

// The About box's home-page button opens the address of HOMEPAGE.URL,
// and only a web address.
TEST_F(HostWindowTest, TheHomePageOpensOnlyAWebAddress) {
  struct Case {
    const char* link;
    const char* said;
  };
  for (Case c : {Case{"[InternetShortcut]\nURL=https://example.org/game\n", "would open \"https://example.org/game\""},
                 Case{"[InternetShortcut]\nURL=file:///bin/sh\n", "names no http or https address"}}) {
    start("menu 40003\nanswer yes\n");
    const std::string current = backend_->platform().files.currentDirectory();
    ASSERT_TRUE(backend_->platform().files.changeDirectory(dir_.path().string()));
    testing::writeFile(dir_ / "HOMEPAGE.URL", c.link);
    ::testing::internal::CaptureStderr();
    pumpAll();
    const std::string err = ::testing::internal::GetCapturedStderr();
    backend_->platform().files.changeDirectory(current);
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_NE(err.find("[about]"), std::string::npos) << err;
    host_.reset();
  }
}

}  // namespace
}  // namespace vantor::host
