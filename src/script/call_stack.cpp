/*
 * Packs three kinds of record into one byte array, with the marker byte last, so the top byte
 * tells which kind can be popped next. A pop that meets another marker returns false and changes
 * nothing, and the unwinding loops use this to find where a frame ends. Beside the bytes, saved_
 * stacks the outer frame's counters while an inner frame counts from 0.
 */
#include "script/call_stack.h"

#include <cstring>

namespace vantor::script {

bool CallStack::fits(int32_t bytes, int32_t counters) const {
  return used_ >= 0 && used_ + bytes <= kCallStackBytes && savedTop_ + counters <= kSavedCounters;
}

void CallStack::push16(uint16_t v) {
  pushByte(static_cast<uint8_t>(v));
  pushByte(static_cast<uint8_t>(v >> 8));
}

void CallStack::push32(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) pushByte(static_cast<uint8_t>(u >> (8 * i)));
}

uint16_t CallStack::read16(int32_t at) const {
  // Low byte first, as push16() writes it: 0x1234 is stored as 34 12.
  return static_cast<uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
}

int32_t CallStack::read32(int32_t at) const {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes_[at + i]) << (8 * i);
  return static_cast<int32_t>(u);
}

bool CallStack::pushReturn(int32_t position) {
  // Four position bytes and the marker, plus one counter.
  if (!fits(5, 1)) return false;
  push32(position);
  pushByte(kReturnMarker);
  ++returnDepth_;
  ++returnsInPageCall_;
  saved_[savedTop_++] = variablesInFrame_;
  variablesInFrame_ = 0;
  return true;
}

bool CallStack::popReturn(int32_t& position) {
  if (used_ < 5 || bytes_[used_ - 1] != kReturnMarker) return false;
  position = read32(used_ - 5);
  used_ -= 5;
  --returnDepth_;
  --returnsInPageCall_;
  if (savedTop_ > 0) variablesInFrame_ = saved_[--savedTop_];
  return true;
}

bool CallStack::pushPageCall(uint16_t page, int32_t position) {
  // Two bytes of page, four of position and the marker. The two counters saved below must be
  // popped in reverse order.
  if (!fits(7, 2)) return false;
  push16(page);
  push32(position);
  pushByte(kPageCallMarker);
  ++pageDepth_;
  saved_[savedTop_++] = returnsInPageCall_;
  saved_[savedTop_++] = variablesInFrame_;
  returnsInPageCall_ = 0;
  variablesInFrame_ = 0;
  return true;
}

bool CallStack::popPageCall(uint16_t& page, int32_t& position) {
  if (used_ < 7 || bytes_[used_ - 1] != kPageCallMarker) return false;
  page = read16(used_ - 7);
  position = read32(used_ - 5);
  used_ -= 7;
  --pageDepth_;
  if (savedTop_ > 0) {
    variablesInFrame_ = saved_[--savedTop_];
    if (savedTop_ > 0) returnsInPageCall_ = saved_[--savedTop_];
  }
  return true;
}

bool CallStack::pushSavedVariable(uint16_t page, uint16_t index, uint16_t value) {
  if (!fits(7, 0)) return false;
  push16(index);
  push16(page);
  push16(value);
  pushByte(kSavedVariableMarker);
  ++savedVariables_;
  ++variablesInFrame_;
  return true;
}

bool CallStack::popSavedVariable(uint16_t& page, uint16_t& index, uint16_t& value) {
  if (used_ < 7 || bytes_[used_ - 1] != kSavedVariableMarker) return false;
  // The index lies deepest, then page and value, at 7, 5 and 3 bytes below the top.
  index = read16(used_ - 7);
  page = read16(used_ - 5);
  value = read16(used_ - 3);
  used_ -= 7;
  --savedVariables_;
  --variablesInFrame_;
  return true;
}

// Writes back newest first, so a variable saved as 5 and later as 9 gets 9, then 5, and ends with
// its oldest value. Stops at a record of another kind.
void CallStack::restoreVariables(int32_t limit, const VariableWriter& write) {
  for (int32_t n = 0; limit < 0 || n < limit; ++n) {
    uint16_t page, index, value;
    if (!popSavedVariable(page, index, value)) break;
    write(page, index, value);
  }
}

void CallStack::dropSubroutines(int32_t limit, const VariableWriter& write) {
  for (int32_t n = 0; limit < 0 || n < limit; ++n) {
    // Saved variables lie above their return record and must go first, or popReturn() would not
    // see its marker. They are restored even when no return follows.
    restoreVariables(-1, write);
    int32_t position;
    if (!popReturn(position)) break;
  }
}

void CallStack::dropPageCalls(int32_t limit, const VariableWriter& write) {
  for (int32_t n = 0; limit < 0 || n < limit; ++n) {
    // Clears the subroutines above the page call, restoring their variables, so that its marker
    // comes to the top.
    dropSubroutines(-1, write);
    uint16_t page;
    int32_t position;
    if (!popPageCall(page, position)) break;
  }
}

bool CallStack::assign(const uint8_t* data, int32_t size) {
  if (size < 0 || size > kCallStackBytes) return false;
  // An empty source may have a null data pointer, which memcpy must not be given.
  if (size > 0) std::memcpy(bytes_.data(), data, static_cast<size_t>(size));
  used_ = size;
  return true;
}

}  // namespace vantor::script
