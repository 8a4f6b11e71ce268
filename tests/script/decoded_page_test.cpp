// Decoded expressions are an accelerator only: for any bytes, at any
// offset, in any reader state, a reader that keeps what it decoded gives
// the value, position, overrun and stack depth of one reading every byte.
#include "script/scenario_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace vantor::script {
namespace {

class DecodedPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vantor-decoded-page-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    platform::BackendOptions options;
    options.configDir = dir_.string();
    options.virtualClock = true;
    std::string error;
    backend_ = platform::makeHeadlessBackend(options, error);
    ASSERT_TRUE(backend_) << error;
    plain_ = std::make_unique<ScenarioReader>(backend_->platform());
    plain_->setDecoding(false);
    decoding_ = std::make_unique<ScenarioReader>(backend_->platform());
    for (ScenarioReader* r : {plain_.get(), decoding_.get()}) {
      VariableBank& v = r->variables();
      for (uint16_t n = 0; n < 64; ++n) v.set({0, n}, static_cast<uint16_t>(n * 1000 + 7));
      v.set({0, 0x3FF}, 3);
      // Variable 9 is bound to array page 1 through index variable 4.
      v.page(1).inUse = true;
      v.page(1).values.assign(16, 0);
      for (uint16_t i = 0; i < 16; ++i) v.set({1, i}, static_cast<uint16_t>(500 + i));
      v.binding(9) = {4, 1, 2};
      v.set({0, 4}, 3);
    }
  }
  void TearDown() override {
    decoding_.reset();
    plain_.reset();
    backend_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  struct Outcome {
    uint16_t value;
    int32_t position;
    bool overrun;
    int depth;
    bool operator==(const Outcome&) const = default;
  };
  static Outcome evaluateAt(ScenarioReader& r, int32_t offset, bool overrunBefore) {
    r.setPosition(offset);
    r.clearOverrun();
    if (overrunBefore) {
      r.setPosition(-1);
      r.readByte();
      r.setPosition(offset);
    }
    const uint16_t value = r.evaluate();
    return {value, r.position(), r.overrun(), r.expressionDepth()};
  }
  // Both readers on `bytes`, twice at every offset (the decoding one
  // decodes, then uses what it decoded).
  void expectSameEverywhere(const std::vector<uint8_t>& bytes, const std::string& what) {
    plain_->usePage(bytes.data(), static_cast<int32_t>(bytes.size()), 1);
    decoding_->usePage(bytes.data(), static_cast<int32_t>(bytes.size()), 1);
    for (int32_t offset = 0; offset < static_cast<int32_t>(bytes.size()); ++offset) {
      for (bool overrunBefore : {false, true}) {
        for (int pass = 0; pass < 2; ++pass) {
          const Outcome expected = evaluateAt(*plain_, offset, overrunBefore);
          const Outcome got = evaluateAt(*decoding_, offset, overrunBefore);
          ASSERT_EQ(got, expected) << what << " at offset " << offset << " pass " << pass << " overrun before "
                                   << overrunBefore << " value " << expected.value << " / " << got.value;
        }
      }
    }
  }
  // Leaves `extra` values on both readers' stacks (a page of unbalanced
  // pushes), so that decoded programs meet a stack that is nearly full.
  void fillStacks(int extra) {
    std::vector<uint8_t> pushes(static_cast<size_t>(extra) + 2, 0x41);
    pushes.back() = 0x7F;
    for (ScenarioReader* r : {plain_.get(), decoding_.get()}) {
      r->usePage(pushes.data(), static_cast<int32_t>(pushes.size()), 1);
      r->setPosition(0);
      r->evaluate();
    }
    ASSERT_EQ(plain_->expressionDepth(), decoding_->expressionDepth());
  }

  std::filesystem::path dir_;
  std::unique_ptr<platform::Backend> backend_;
  std::unique_ptr<ScenarioReader> plain_;
  std::unique_ptr<ScenarioReader> decoding_;
};

// Hand-picked forms: short forms, long forms, unbalanced stacks, array
// elements nested in several ways, and pages cut inside each of them.
TEST_F(DecodedPageTest, FormsGiveWhatTheBytesGive) {
  const std::vector<std::vector<uint8_t>> forms = {
      {0x45, 0x7F},                                      // short constant
      {0x85, 0x7F},                                      // short variable
      {0x89, 0x7F},                                      // a bound variable
      {0x3F, 0xFF, 0x7F},                                // long constant
      {0x30, 0x7F, 0x7F},                                // long constant whose low byte is 0x7F
      {0x82, 0x41, 0x79, 0x7F},                          // v2 + 1
      {0xC3, 0xFF, 0x42, 0x77, 0x7F},                    // long variable × 2
      {0x41, 0x42, 0x7F},                                // leaves a value behind
      {0x79, 0x7F},                                      // pops an empty stack
      {0x41, 0x7F, 0x79, 0x7F},                          // an operator after the end
      {0xC0, 0x00, 0x00, 0x01, 0x42, 0x7F, 0x7F},        // element, short subscript
      {0xC0, 0x00, 0x00, 0x01, 0x84, 0x7F, 0x7F},        // element, variable subscript
      {0xC0, 0x00, 0x00, 0x01, 0x41, 0x42, 0x79, 0x7F, 0x45, 0x79, 0x7F},  // element, stack subscript
      {0xC0, 0x00, 0x00, 0x01, 0xC0, 0x00, 0x00, 0x01, 0x41, 0x41, 0x79, 0x7F, 0x7F, 0x7F},  // nested
      {0xC0, 0x10, 0x00, 0x01, 0x42, 0x7F},              // long variable 0x10, not an element
  };
  for (size_t i = 0; i < forms.size(); ++i) {
    std::vector<uint8_t> page = forms[i];
    page.push_back('O');
    expectSameEverywhere(page, "form " + std::to_string(i));
    // Cut at every length: the page end falls inside the operands.
    for (size_t cut = 1; cut < forms[i].size(); ++cut) {
      expectSameEverywhere({forms[i].begin(), forms[i].begin() + static_cast<std::ptrdiff_t>(cut)},
                           "form " + std::to_string(i) + " cut to " + std::to_string(cut));
    }
  }
}

TEST_F(DecodedPageTest, NestingAndStackLimitsAreTheReadersOwn) {
  // Array elements nested 31, 32 and 33 deep: the limit lies between.
  for (int levels : {31, 32, 33}) {
    std::vector<uint8_t> page;
    for (int i = 0; i < levels; ++i) page.insert(page.end(), {0xC0, 0x00, 0x00, 0x01});
    page.insert(page.end(), {0x41, 0x41, 0x79, 0x7F});
    for (int i = 0; i < levels; ++i) page.push_back(0x7F);
    expectSameEverywhere(page, "nested " + std::to_string(levels));
  }
  // A program pushing 8 values, on stacks with room for more, exactly 8
  // and fewer.
  std::vector<uint8_t> wide(8, 0x43);
  wide.insert(wide.end(), 7, 0x79);
  wide.push_back(0x7F);
  for (int filled : {0, 119, 120, 121, 127, 128, 130}) {
    fillStacks(filled);
    expectSameEverywhere(wide, "8 pushes over " + std::to_string(filled));
  }
}

TEST_F(DecodedPageTest, RandomBytesGiveWhatTheBytesGive) {
  // Bytes drawn mostly from what expressions are made of.
  std::mt19937 random(12345);
  const std::vector<uint8_t> alphabet = {0x00, 0x01, 0x3F, 0x40, 0x41, 0x45, 0x73, 0x74, 0x77, 0x78, 0x79,
                                         0x7A, 0x7B, 0x7C, 0x7E, 0x7F, 0x7F, 0x7F, 0x80, 0x84, 0x89, 0xBF,
                                         0xC0, 0xC0, 0xC3, 0xFF, 0x7F, 0x41, 0x82};
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> page(1 + random() % 24);
    for (uint8_t& b : page) b = alphabet[random() % alphabet.size()];
    if (round % 50 == 0) fillStacks(static_cast<int>(random() % 130));
    expectSameEverywhere(page, "round " + std::to_string(round));
  }
}

TEST_F(DecodedPageTest, APageLoadedAgainIsDecodedAgain) {
  // The same buffer, changed and loaded again: what was decoded from the
  // old bytes is not used.
  std::vector<uint8_t> page = {0x82, 0x41, 0x79, 0x7F, 'O'};
  decoding_->usePage(page.data(), static_cast<int32_t>(page.size()), 1);
  EXPECT_EQ(evaluateAt(*decoding_, 0, false).value, 2007 + 1);
  page = {0x82, 0x42, 0x77, 0x7F, 'O'};
  decoding_->usePage(page.data(), static_cast<int32_t>(page.size()), 1);
  EXPECT_EQ(evaluateAt(*decoding_, 0, false).value, 2007 * 2);
  page = {0x3F, 0x7F, 0x7F, 'O', 'O'};
  decoding_->usePage(page.data(), static_cast<int32_t>(page.size()), 1);
  Outcome outcome = evaluateAt(*decoding_, 0, false);
  EXPECT_EQ(outcome.value, 0x3F7F);
  EXPECT_EQ(outcome.position, 3);
}

}  // namespace
}  // namespace vantor::script
