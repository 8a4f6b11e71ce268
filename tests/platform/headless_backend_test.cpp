/*
 * Tests the backend that runs without a display, driven by a script of actions. A virtual clock
 * starting at tick 0x10000 moves only when the code waits or polls idly, so script waits can be
 * checked exactly. Events, message boxes and input dialogs draw on the same script, and the order
 * in which a test calls them decides which action each one meets.
 */
#include "platform/headless/backend.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "platform/attention.h"
#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

class HeadlessBackendTest : public ::testing::Test {
 protected:
  // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. The
  // backend lives in the test body and so is gone before temp, which holds its configuration.
  std::unique_ptr<HeadlessBackend> make(const std::string& script) {
    BackendOptions options;
    options.configDir = temp / "config";
    options.virtualClock = true;
    options.scriptText = script;
    std::string error;
    auto backend = HeadlessBackend::create(options, error);
    EXPECT_NE(backend, nullptr) << error;
    return backend;
  }
  testing::TempDir temp;
};

TEST_F(HeadlessBackendTest, ScriptErrorsStopTheStart) {
  BackendOptions options;
  options.configDir = temp / "config";
  options.scriptText = "wait 1\njump\n";
  std::string error;
  // The message names the source and the line, counted from 1: "jump" is on the second line.
  EXPECT_EQ(makeHeadlessBackend(options, error), nullptr);
  EXPECT_EQ(error, "script:2: unknown action 'jump'");

  // scriptText is still set from above, so the error from play.txt also shows that a path goes
  // before the text.
  options.scriptPath = temp / "play.txt";
  std::ofstream(options.scriptPath) << "key Nope\n";
  EXPECT_EQ(makeHeadlessBackend(options, error), nullptr);
  EXPECT_EQ(error, options.scriptPath + ":1: unknown key 'Nope'");

  options.scriptPath = temp / "missing.txt";
  EXPECT_EQ(makeHeadlessBackend(options, error), nullptr);
  EXPECT_NE(error.find("missing.txt"), std::string::npos);
}

TEST_F(HeadlessBackendTest, PlatformPiecesFitTogether) {
  auto backend = make("wait 5\nanswer yes\n");
  Platform& p = backend->platform();
  EXPECT_TRUE(p.clock.isVirtual());
  EXPECT_EQ(p.clock.ticks(), 0x10000u);
  EXPECT_TRUE(p.instanceLock.acquire("QuillVantor35"));
  EXPECT_TRUE(p.instanceLock.acquire("QuillVantor35"));  // headless runs never hold it
  // Starts as true, so the false below must have been written by openKey.
  bool existed = true;
  EXPECT_TRUE(p.config.openKey("Software\\Quillmark\\Vantor35", &existed));
  EXPECT_FALSE(existed);
  EXPECT_TRUE(std::ifstream(temp / "config/registry.reg").good());

  // A box while `wait` is current gets its default; the `answer` after it answers the next.
  EXPECT_EQ(p.dialogs.messageBox("\x83\x65\x83\x58\x83\x67", std::nullopt, BoxButtons::YesNo), BoxAnswer::No);
  // Five idle polls bring the clock to 0x10005, where "wait 5" ends and "answer yes" becomes
  // current.
  for (int i = 0; i < 5; ++i) p.events.idlePoll();
  EXPECT_EQ(p.dialogs.messageBox("b", std::string("Cap"), BoxButtons::YesNo), BoxAnswer::Yes);
  ASSERT_EQ(backend->boxes().size(), 2u);
  EXPECT_EQ(backend->boxes()[0].caption, "");
  // The box was given CP932 bytes; the record keeps them as UTF-8.
  EXPECT_EQ(backend->boxes()[0].text, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");  // テスト
  EXPECT_EQ(backend->boxes()[1].caption, "Cap");
  EXPECT_EQ(backend->boxes()[1].answer, BoxAnswer::Yes);
  EXPECT_EQ(p.clock.ticks(), 0x10005u);
}

TEST_F(HeadlessBackendTest, PumpDeliversScriptEventsAndTheEnd) {
  auto backend = make("mouse 3 4\ndown Enter\nclose\n");
  Platform& p = backend->platform();
  Event event;
  ASSERT_TRUE(p.events.poll(event));
  EXPECT_EQ(event.type, EventType::MouseMove);
  EXPECT_EQ(event.x, 3);
  ASSERT_TRUE(p.events.poll(event));
  EXPECT_EQ(event.type, EventType::Close);
  // "down Enter" gives no event of its own. It was carried out on the way to "close" and shows
  // only in the key state, under code 0x0D.
  EXPECT_TRUE(backend->input().keyDown(0x0D));
  EXPECT_FALSE(p.events.poll(event));
  // The end of the script is not reported by itself, as the false just above shows. It comes once
  // the engine says that it is waiting for the player.
  p.events.playerWait(true);
  ASSERT_TRUE(p.events.poll(event));
  EXPECT_EQ(event.type, EventType::ScriptExhausted);
  p.events.postQuit();
  EXPECT_EQ(p.events.waitEvent().type, EventType::Quit);
  EXPECT_EQ(p.events.waitEvent().type, EventType::ScriptExhausted);  // nothing more can come
}

// Engines made one after another in one process share the attention word:
// the first one's pump lowering it must not hide the next one's script,
// or a wait that pumps only when it is raised never sees the script's end.
TEST_F(HeadlessBackendTest, ANewBackendIsLookedAtAfterAnEarlierOne) {
  {
    auto first = make("");
    Event event;
    EXPECT_FALSE(first->platform().events.poll(event));
    EXPECT_FALSE(attention().pending());
  }
  auto second = make("close\n");
  // Checked before any poll: making the backend has to raise the word itself, since the first
  // one's pump left it lowered.
  EXPECT_TRUE(attention().pending());
  Event event;
  ASSERT_TRUE(second->platform().events.poll(event));
  EXPECT_EQ(event.type, EventType::Close);
}

// waitEvent does not sleep through "wait 30" but moves the virtual clock on by 30 ticks until
// "close" is due.
TEST_F(HeadlessBackendTest, WaitEventRunsTheClockToTheScript) {
  auto backend = make("wait 30\nclose\n");
  EXPECT_EQ(backend->platform().events.waitEvent().type, EventType::Close);
  EXPECT_EQ(backend->platform().clock.ticks(), 0x10000u + 30);
}

TEST_F(HeadlessBackendTest, SignalsEndTheRun) {
  auto backend = make("");
  // Needs the backend to exist already: without a handler in place, SIGTERM would end the test
  // program. The signal is then reported as one event, and the next poll finds nothing.
  std::raise(SIGTERM);
  Event event;
  ASSERT_TRUE(backend->platform().events.poll(event));
  EXPECT_EQ(event.type, EventType::Signal);
  EXPECT_FALSE(backend->platform().events.poll(event));
}

TEST_F(HeadlessBackendTest, WindowFrameIsLentToOneThreadAtATime) {
  auto backend = make("");
  Window& window = backend->platform().window;
  EXPECT_EQ(window.borrowFrame(), nullptr);  // no window yet
  std::vector<uint32_t> pixels;
  // Even before a window exists a snapshot has a size, 640 by 400, and fills one value per pixel.
  EXPECT_EQ(window.snapshot(pixels).width, 640);
  EXPECT_EQ(pixels.size(), 640u * 400u);

  WindowParams params;
  params.caption = "Vantor3.6 Ver.3.14";
  ASSERT_TRUE(window.create(params));
  Event event;
  ASSERT_TRUE(backend->platform().events.poll(event));
  EXPECT_EQ(event.type, EventType::Activate);
  EXPECT_EQ(window.desktopSize().width, 1920);
  EXPECT_EQ(window.desktopDepth(), 32);

  Frame* frame = window.borrowFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 400);
  // The pitch is used as a count of pixels, not bytes: this is row 2, column 1, counted from 0.
  frame->pixels[frame->pitch * 2 + 1] = 0x00FF8000;
  // A marker that is not null and is never dereferenced, so a null afterwards proves that the
  // thread stored its result.
  Frame* second = reinterpret_cast<Frame*>(1);
  // While the frame is lent, another thread gets null at once. If borrowFrame waited instead, the
  // join would never return, since the frame is given back only after it.
  auto other = backend->platform().sync.startThread([&] { second = window.borrowFrame(); });
  other->join();
  EXPECT_EQ(second, nullptr);
  window.returnFrame(frame);

  ASSERT_TRUE(window.resizeClient(320, 200));
  EXPECT_EQ(window.clientSize().width, 320);
  frame = window.borrowFrame();
  ASSERT_NE(frame, nullptr);
  frame->pixels[5] = 7;
  window.returnFrame(frame);
  window.destroy();
  EXPECT_EQ(window.borrowFrame(), nullptr);
  // The snapshot keeps the size after the resize, 320 by 200, although the window is destroyed.
  const Size size = window.snapshot(pixels);
  EXPECT_EQ(size.width, 320);
  EXPECT_EQ(size.height, 200);
  EXPECT_EQ(pixels[5], 7u);  // the last frame survives for the screenshot
  EXPECT_FALSE(window.resizeClient(0, 10));
}

TEST_F(HeadlessBackendTest, InputDialogsAskTheScript) {
  auto backend = make("wait 100\nnumber 12\ntext x\n");
  // The dialog lets the clock run through "wait 100" and then takes the number, so the tick below
  // stands at 0x10000 + 100.
  InputReply reply = backend->dialogs().inputDialog(InputKind::Number);
  ASSERT_EQ(reply.outcome, InputReply::Answered);
  EXPECT_EQ(reply.action->number, 12);
  EXPECT_EQ(backend->platform().clock.ticks(), 0x10000u + 100);
  // The next action is a text, which does not answer a request for a file, so the dialog counts as
  // cancelled.
  EXPECT_EQ(backend->dialogs().inputDialog(InputKind::File).outcome, InputReply::Cancelled);
}

TEST_F(HeadlessBackendTest, RealClockOnRequest) {
  BackendOptions options;
  options.configDir = temp / "config";
  std::string error;
  auto backend = HeadlessBackend::create(options, error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_FALSE(backend->platform().clock.isVirtual());
  // With the real clock there is no virtual one to hand out, so callers must expect null here.
  EXPECT_EQ(backend->virtualClock(), nullptr);
}

}  // namespace
}  // namespace vantor::platform
