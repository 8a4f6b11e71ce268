// The byte stack of subroutine-return, page-call and saved-variable
// records. Its used bytes go into save files exactly.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace vantor::script {

inline constexpr int32_t kCallStackBytes = 16384;
inline constexpr int32_t kSavedCounters = 1024;

inline constexpr uint8_t kReturnMarker = 0xEE;
inline constexpr uint8_t kPageCallMarker = 0xFF;
inline constexpr uint8_t kSavedVariableMarker = 0xDD;

class CallStack {
 public:
  // Pushes fail (and push nothing) when the record or its counters would
  // not fit; the caller then ends the run.
  bool pushReturn(int32_t position);
  bool popReturn(int32_t& position);
  bool pushPageCall(uint16_t page, int32_t position);
  bool popPageCall(uint16_t& page, int32_t& position);
  bool pushSavedVariable(uint16_t page, uint16_t index, uint16_t value);
  bool popSavedVariable(uint16_t& page, uint16_t& index, uint16_t& value);

  using VariableWriter = std::function<void(uint16_t page, uint16_t index, uint16_t value)>;
  // limit -1: without limit.
  void restoreVariables(int32_t limit, const VariableWriter& write);
  void dropSubroutines(int32_t limit, const VariableWriter& write);
  void dropPageCalls(int32_t limit, const VariableWriter& write);

  uint8_t top() const { return used_ > 0 ? bytes_[used_ - 1] : 0; }
  int32_t used() const { return used_; }
  const uint8_t* bytes() const { return bytes_.data(); }
  // Replaces the used bytes (loading a saved game); false when too long.
  bool assign(const uint8_t* data, int32_t size);

  int32_t pageDepth() const { return pageDepth_; }
  int32_t returnDepth() const { return returnDepth_; }
  int32_t savedVariables() const { return savedVariables_; }
  int32_t returnsInPageCall() const { return returnsInPageCall_; }
  int32_t variablesInFrame() const { return variablesInFrame_; }
  int32_t savedTop() const { return savedTop_; }

 private:
  bool fits(int32_t bytes, int32_t counters) const;
  void pushByte(uint8_t b) { bytes_[used_++] = b; }
  void push16(uint16_t v);
  void push32(int32_t v);
  uint16_t read16(int32_t at) const;
  int32_t read32(int32_t at) const;

  std::array<uint8_t, kCallStackBytes> bytes_{};
  int32_t used_ = 0;
  std::array<int32_t, kSavedCounters> saved_{};
  int32_t savedTop_ = 0;
  int32_t pageDepth_ = 0;
  int32_t returnDepth_ = 0;
  int32_t savedVariables_ = 0;
  int32_t returnsInPageCall_ = 0;
  int32_t variablesInFrame_ = 0;
};

}  // namespace vantor::script
