/*
 * Checks the stack that keeps a script's returns, page calls and saved variables as byte records.
 * Each record ends in a tag, so the top byte tells which kind of pop can succeed. The exact bytes
 * matter because assign can fill a stack from a saved game, and the counters have to agree with
 * the records as frames come and go.
 */
#include "script/call_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace vantor::script {
namespace {

TEST(CallStackTest, RecordsHaveTheirExactBytes) {
  CallStack stack;
  ASSERT_TRUE(stack.pushReturn(0x12345678));
  ASSERT_TRUE(stack.pushPageCall(0x0203, 0x0A0B0C0D));
  ASSERT_TRUE(stack.pushSavedVariable(0x0004, 0x0506, 0x0708));
  // Numbers are stored low byte first and the tag last: 0xEE for a return, 0xFF for a page call,
  // 0xDD for a saved variable, whose index comes before its page. That makes 5 + 7 + 7 = 19 bytes.
  const uint8_t expected[] = {0x78, 0x56, 0x34, 0x12, 0xEE, 0x03, 0x02, 0x0D, 0x0C, 0x0B,
                              0x0A, 0xFF, 0x06, 0x05, 0x04, 0x00, 0x08, 0x07, 0xDD};
  ASSERT_EQ(stack.used(), static_cast<int32_t>(sizeof expected));
  EXPECT_EQ(0, std::memcmp(stack.bytes(), expected, sizeof expected));
}

TEST(CallStackTest, PopsOfTheWrongKindLeaveTheStack) {
  CallStack stack;
  int32_t position = -1;
  uint16_t page = 0, index = 0, value = 0;
  EXPECT_FALSE(stack.popReturn(position));
  EXPECT_FALSE(stack.popPageCall(page, position));
  ASSERT_TRUE(stack.pushReturn(40));
  EXPECT_FALSE(stack.popPageCall(page, position));
  EXPECT_FALSE(stack.popSavedVariable(page, index, value));
  EXPECT_EQ(stack.used(), 5);
  EXPECT_TRUE(stack.popReturn(position));
  EXPECT_EQ(position, 40);
  EXPECT_EQ(stack.used(), 0);
}

TEST(CallStackTest, CountersFollowFrames) {
  CallStack stack;
  ASSERT_TRUE(stack.pushSavedVariable(0, 1, 10));
  ASSERT_TRUE(stack.pushPageCall(1, 100));
  EXPECT_EQ(stack.variablesInFrame(), 0);
  ASSERT_TRUE(stack.pushReturn(200));
  ASSERT_TRUE(stack.pushSavedVariable(0, 2, 20));
  ASSERT_TRUE(stack.pushSavedVariable(0, 3, 30));
  EXPECT_EQ(stack.pageDepth(), 1);
  EXPECT_EQ(stack.returnDepth(), 1);
  EXPECT_EQ(stack.returnsInPageCall(), 1);
  EXPECT_EQ(stack.variablesInFrame(), 2);
  EXPECT_EQ(stack.savedVariables(), 3);

  std::map<int, uint16_t> written;
  auto write = [&](uint16_t, uint16_t i, uint16_t v) { written[i] = v; };
  // Unwinds 33 bytes to 7, writing back variables 2 and 3; variable 1 lies below the page call and
  // stays saved.
  stack.dropPageCalls(1, write);
  EXPECT_EQ(written, (std::map<int, uint16_t>{{2, 20}, {3, 30}}));
  // Back in the outer frame: one saved variable below the page call.
  EXPECT_EQ(stack.used(), 7);
  EXPECT_EQ(stack.variablesInFrame(), 1);
  EXPECT_EQ(stack.returnsInPageCall(), 0);
  stack.restoreVariables(-1, write);
  EXPECT_EQ(written[1], 10);
  EXPECT_EQ(stack.used(), 0);
}

TEST(CallStackTest, FullStackRefusesPushes) {
  CallStack stack;
  int pushed = 0;
  while (stack.pushReturn(pushed)) ++pushed;
  // 1 024 counters run out before the 16 384 bytes (5 bytes a record).
  EXPECT_EQ(pushed, 1024);
  CallStack bytesFull;
  int saved = 0;
  while (bytesFull.pushSavedVariable(0, 0, 0)) ++saved;
  // 2340 records take 16380 bytes, and the 4 left cannot hold another 7. The count passes 1024, so
  // the limit met by returns does not bind saved variables.
  EXPECT_EQ(saved, 16384 / 7);
  EXPECT_LE(bytesFull.used(), 16384);
}

TEST(CallStackTest, TruncatedRecordsAreNotPopped) {
  CallStack stack;
  const uint8_t loaded[] = {0x01, 0x02, 0xEE};  // a saved game cut short
  // The top tag announces a 5-byte return, but 3 bytes are there; assign accepts them, so the pop
  // has to notice.
  ASSERT_TRUE(stack.assign(loaded, 3));
  int32_t position = 0;
  EXPECT_FALSE(stack.popReturn(position));
  EXPECT_EQ(stack.used(), 3);
}

}  // namespace
}  // namespace vantor::script
