/*
 * Checks a buffer whose elements start out as zero, from one element to four million. Memory is
 * dirtied and released before the buffer under test is made, so leftovers would show. The other
 * tests cover copies, moves and a failed resize.
 */
#include "platform/zeroed_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace vantor::platform {
namespace {

bool allZero(const ZeroedBuffer<uint32_t>& buffer) {
  return std::all_of(buffer.begin(), buffer.end(), [](uint32_t v) { return v == 0; });
}

// Small ones come from the heap, large ones as fresh pages: both start out
// zero, also where the memory was used and given back just before.
TEST(ZeroedBuffer, StartsOutZeroAtEverySizeAndAfterReuse) {
  for (size_t count : {size_t{1}, size_t{7}, size_t{4096}, size_t{640 * 400}, size_t{1 << 22}}) {
    {
      ZeroedBuffer<uint32_t> used(count);
      std::fill(used.begin(), used.end(), 0xDEADBEEF);
    }
    ZeroedBuffer<uint32_t> buffer(count);
    ASSERT_EQ(buffer.size(), count);
    EXPECT_TRUE(allZero(buffer)) << count;
    std::fill(buffer.begin(), buffer.end(), 0x12345678);
    // A reset to the same size must clear too, not just keep the block.
    buffer.reset(count);
    EXPECT_TRUE(allZero(buffer)) << "reset " << count;
  }
}

TEST(ZeroedBuffer, CopiesAreOwnAndMovesLeaveNothingBehind) {
  ZeroedBuffer<uint32_t> first(5);
  first[2] = 7;
  // Writing to the copy and reading the source shows that they share no memory.
  ZeroedBuffer<uint32_t> copy(first);
  copy[2] = 9;
  EXPECT_EQ(first[2], 7u);
  copy = first;
  EXPECT_EQ(copy[2], 7u);
  copy = copy;  // to itself: unchanged
  EXPECT_EQ(copy[2], 7u);

  ZeroedBuffer<uint32_t> moved(std::move(first));
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(moved[2], 7u);
  ZeroedBuffer<uint32_t> empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.data(), nullptr);
  copy = empty;
  EXPECT_TRUE(copy.empty());
}

TEST(ZeroedBuffer, ASizeBeyondMemoryIsBadAllocAndKeepsTheOldValues) {
  ZeroedBuffer<uint64_t> buffer(3);
  buffer[1] = 42;
  // On a 64-bit machine this is about 2^62 elements of 8 bytes, more bytes than size_t can count,
  // so the size has to be checked before multiplying.
  EXPECT_THROW(buffer.reset(static_cast<size_t>(-1) / 4), std::bad_alloc);
  ASSERT_EQ(buffer.size(), 3u);
  EXPECT_EQ(buffer[1], 42u);
}

}  // namespace
}  // namespace vantor::platform
