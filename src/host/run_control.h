// Why and when a run ends: the first reason wins. Limits from the command
// line (--max-steps, --max-time) are checked at every command and poll.
#pragma once

#include <cstdint>
#include <optional>

namespace vantor::host {

enum class EndReason : uint8_t {
  None,
  InitFailed,
  CommandFailed,
  Quit,
  ScriptExhausted,
  MaxSteps,
  MaxTime,
  Signal,
};

const char* endReasonName(EndReason reason);

class RunControl {
 public:
  RunControl(uint32_t startTick, uint64_t maxSteps, uint64_t maxTimeMs)
      : startTick_(startTick), maxSteps_(maxSteps), maxTimeMs_(maxTimeMs) {}

  void end(EndReason reason) {
    if (reason_ == EndReason::None) reason_ = reason;
  }
  bool ended() const { return reason_ != EndReason::None; }
  EndReason reason() const { return reason_; }

  void countStep() { ++steps_; }
  uint64_t steps() const { return steps_; }
  uint32_t elapsed(uint32_t nowTick) const { return nowTick - startTick_; }

  // Ends the run when a limit is reached; returns ended().
  bool checkLimits(uint32_t nowTick) {
    if (maxSteps_ != 0 && steps_ >= maxSteps_) end(EndReason::MaxSteps);
    if (maxTimeMs_ != 0 && elapsed(nowTick) >= maxTimeMs_) end(EndReason::MaxTime);
    return ended();
  }
  bool hasTimeLimit() const { return maxTimeMs_ != 0; }
  // The step count at which the step limit ends the run; without one, the
  // most a count holds.
  uint64_t lastStep() const { return maxSteps_ != 0 ? maxSteps_ : UINT64_MAX; }
  // The tick at which the time limit ends the run, when there is one
  // within the clock's range.
  std::optional<uint32_t> timeLimitTick() const {
    if (maxTimeMs_ == 0 || maxTimeMs_ > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<uint32_t>(startTick_ + maxTimeMs_);
  }

 private:
  uint32_t startTick_;
  uint64_t maxSteps_;   // 0: none
  uint64_t maxTimeMs_;  // 0: none
  uint64_t steps_ = 0;
  EndReason reason_ = EndReason::None;
};

}  // namespace vantor::host
