// Runs of variables: cut at the end of their page, never wrapping.
#include "script/variable_run.h"

#include <gtest/gtest.h>

namespace vantor::script {
namespace {

struct RunCase {
  const char* name;
  VariableAddress first;
  uint32_t count;
  uint32_t expectedSize;
};

class VariableRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(VariableRunTest, IsCutAtThePageEnd) {
  VariableBank bank;
  bank.page(1).values.assign(10, 7);
  const RunCase& c = GetParam();
  VariableRun run(bank, c.first, c.count);
  EXPECT_EQ(run.size(), c.expectedSize);
  EXPECT_EQ(run.whole(c.count), c.expectedSize == c.count);
  // Writing the whole count stores only what the run holds; nothing
  // outside it changes (the main page's first variables least of all).
  std::vector<uint16_t> values(c.count, 5);
  run.store(values.data(), c.count);
  for (uint32_t k = 0; k < c.count; ++k) EXPECT_EQ(run.get(k), k < c.expectedSize ? 5 : 0) << k;
  for (uint16_t n : {0, 1, 2, 3}) EXPECT_EQ(bank.get({0, n}), c.first.page == 0 && c.first.index <= n ? 5 : 0) << n;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariableRunTest,
    ::testing::Values(RunCase{"MainPageStart", {0, 0}, 4, 4},
                      RunCase{"MainPageEnd", {0, 65534}, 6, 3},  // 65534, 65535 and the last, 65536
                      RunCase{"ArrayPage", {1, 2}, 4, 4},
                      RunCase{"ArrayPageEnd", {1, 8}, 4, 2},
                      RunCase{"PastArrayPageEnd", {1, 12}, 4, 0},
                      RunCase{"PageThatDoesNotExist", {2, 0}, 4, 0},
                      RunCase{"PageNumberOutOfRange", {300, 0}, 4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantor::script
