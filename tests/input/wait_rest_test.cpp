// The waits tell the platform when they could end next, so that a window
// sleeps until then: the moment they pass to its rest, recorded by a pump
// that forwards everything else to the headless one (whose rest does
// nothing, so every result is the headless one).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host_window.h"
#include "input/input_state.h"
#include "input/key_word.h"
#include "platform/headless/backend.h"
#include "script/player_input.h"

namespace vantor::testing {
namespace {

using namespace vantor::input;

// Records how often the input waits poll and until which moment they let the platform rest.
// RecordingPump notes these calls and passes them on to the headless pump. Recorded puts it in the
// place of the headless platform's event pump, builds a host window and an InputState on top, and
// clears the record so that the setup does not count. The clock is virtual, so a test can compare
// moments exactly; an empty optional stands for a rest without an end.
class RecordingPump final : public platform::EventPump {
 public:
  explicit RecordingPump(platform::EventPump& inner) : inner_(inner) {}
  bool poll(platform::Event& out) override { return inner_.poll(out); }
  platform::Event waitEvent() override { return inner_.waitEvent(); }
  void postQuit() override { inner_.postQuit(); }
  void postNotification(const platform::Event& event) override { inner_.postNotification(event); }
  void idlePoll() override {
    ++polls;
    inner_.idlePoll();
  }
  void idlePollAgain() override {
    ++pollsAgain;
    inner_.idlePollAgain();
  }
  void rest(std::optional<uint32_t> until) override {
    rests.push_back(until);
    inner_.rest(until);
  }
  void wake() override { inner_.wake(); }
  void playerWait(bool waiting) override { inner_.playerWait(waiting); }

  std::vector<std::optional<uint32_t>> rests;
  int polls = 0;
  int pollsAgain = 0;

 private:
  platform::EventPump& inner_;
};

// A headless window whose input goes through the recording pump.
struct Recorded {
  explicit Recorded(const std::string& script, uint64_t maxTimeMs = 0) {
    platform::BackendOptions options;
    options.virtualClock = true;
    options.scriptText = script;
    std::string error;
    backend = platform::HeadlessBackend::create(options, error);
    // Failures in this constructor are thrown, because the ASSERT macros return from their
    // function and cannot be used in a constructor.
    if (!backend) throw std::runtime_error(error);
    platform::Platform& p = backend->platform();
    pump = std::make_unique<RecordingPump>(p.events);
    // The fields are filled by position, so this list must keep the order of Platform's members.
    // Only the third one, the event pump, differs from the headless platform.
    recorded = std::make_unique<platform::Platform>(platform::Platform{
        p.clock, p.sync, *pump, p.window, p.dialogs, p.config, p.files, p.codec, p.process, p.instanceLock, p.input,
        p.fonts, p.audio, p.midi, p.sockets});
    run = std::make_unique<host::RunControl>(p.clock.ticks(), 0, maxTimeMs);
    host = std::make_unique<host::HostWindow>(*recorded, *run);
    if (!host->create(640, 400, 0)) throw std::runtime_error("no window");
    // These messages are pumped before the record is cleared, so their polls and rests count in no
    // test.
    for (int i = 0; i < 4; ++i) host->pumpOneMessage();
    input = std::make_unique<InputState>(*recorded, *host);
    pump->rests.clear();
    pump->polls = 0;
    pump->pollsAgain = 0;
  }
  uint32_t now() { return backend->platform().clock.ticks(); }
  // False when there was no rest at all, so that a wait which never rested cannot pass. An empty
  // `until` equals only rests recorded without a moment.
  bool allRestsUntil(std::optional<uint32_t> until) const {
    for (const auto& rest : pump->rests) {
      if (rest != until) return false;
    }
    return !pump->rests.empty();
  }

  // Declared in the order they are built, so they are destroyed in reverse: the input state goes
  // first, and the backend, whose parts the others use, goes last.
  std::unique_ptr<platform::HeadlessBackend> backend;
  std::unique_ptr<RecordingPump> pump;
  std::unique_ptr<platform::Platform> recorded;
  std::unique_ptr<host::RunControl> run;
  std::unique_ptr<host::HostWindow> host;
  std::unique_ptr<InputState> input;
};

TEST(WaitRestTest, AKeyWaitRestsUntilThePlayerActsAndTheGuardUntilItsEnd) {
  // The long wait at the end keeps the script going well past the key.
  Recorded r("wait 50\nkey Enter 20\nwait 10000000\n");
  uint16_t key = 0;
  ASSERT_TRUE(r.input->waitKey(key, false));
  EXPECT_TRUE(r.allRestsUntil(std::nullopt)) << "no moment: only the player ends it";

  // Right held through two guarded waits: the second rests until the
  // guard's 600 ms are over and ends as a repeat.
  r.backend->input().setKey(kVkRight, true);
  ASSERT_TRUE(r.input->waitKey(key, true));
  r.pump->rests.clear();
  // The guard counts from the start of the second wait. On the virtual clock the two moments agree
  // exactly, so the expected end is start + 600.
  const uint32_t start = r.now();
  ASSERT_TRUE(r.input->waitKey(key, true));
  EXPECT_TRUE(r.allRestsUntil(start + kRepeatGuardMs));
  EXPECT_TRUE(r.input->repeatAccepted());
}

TEST(WaitRestTest, OnePollOfThreeDevicesLooksAtTheSystemOnce) {
  Recorded r("wait 10000000\n");
  uint16_t word = 0;
  ASSERT_TRUE(r.input->pollAll(word));
  // Three devices make three looks, 1 + 2: the first goes through idlePoll, the other two through
  // idlePollAgain.
  EXPECT_EQ(r.pump->polls, 1);
  EXPECT_EQ(r.pump->pollsAgain, 2);
  EXPECT_TRUE(r.pump->rests.empty()) << "a single poll never sleeps";
}

TEST(WaitRestTest, TheRunsTimeLimitCutsEveryRest) {
  Recorded r("wait 10000000\n", 250);
  // Holds a value because this run was given a limit of 250 ms. With Recorded's default of 0 rests
  // have no end, as the first test shows.
  const uint32_t limit = *r.run->timeLimitTick();
  uint16_t key = 0;
  // No key is ever pressed, so false here means that the run ended during the wait.
  EXPECT_FALSE(r.input->waitKey(key, false));
  EXPECT_TRUE(r.allRestsUntil(limit));
  EXPECT_EQ(r.run->reason(), host::EndReason::MaxTime);
}

TEST(WaitRestTest, APollLoopRestsBetweenPollsUntilItsMoment) {
  Recorded r("wait 10000000\n");
  const uint32_t until = r.now() + 40;
  int checks = 0;
  // The count makes the condition fail on its first check, which forces at least one rest. The
  // signed difference stays right when the 32-bit tick wraps: with until = 5 and now = 0xFFFFFFF0
  // it is -21, not yet due.
  const script::PollResult timed = script::pollUntil(
      *r.input, [&] { return ++checks > 1 && static_cast<int32_t>(r.now() - until) >= 0; }, false, until);
  EXPECT_EQ(timed.end, script::PollEnd::Done);
  EXPECT_TRUE(r.allRestsUntil(until));
  // The rests fill the gaps between polls, so three polls would have two rests; none follows the
  // poll that ends the loop.
  EXPECT_EQ(r.pump->rests.size() + 1, static_cast<size_t>(r.pump->polls)) << "a rest between two polls only";

  r.pump->rests.clear();
  const script::PollResult done = script::pollUntil(*r.input, [] { return true; }, false);
  EXPECT_EQ(done.end, script::PollEnd::Done);
  EXPECT_TRUE(r.pump->rests.empty()) << "done at once: no rest";
}

}  // namespace
}  // namespace vantor::testing
