/*
 * Holds the command table against the two sides that depend on it: the mapping from command bytes
 * to slots and the decoder's dispatcher. The first test fixes the slot numbers, the second checks
 * that the rows are consistent among themselves, and the third asks a live decoder whether it
 * handles them. A new row must therefore have a letter with a slot, a known set of operand codes
 * and an installed handler.
 */
#include "core/command_set.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/core/decoder_fixture.h"

namespace vantor::core {
namespace {

using script::CommandForm;
using script::slotForCommandByte;
using script::takesSubcommand;

TEST(CommandTableTest, SlotsFollowTheDispatchTable) {
  EXPECT_EQ(slotForCommandByte('!'), 4);
  EXPECT_EQ(slotForCommandByte('{'), 5);
  EXPECT_EQ(slotForCommandByte('@'), 6);
  EXPECT_EQ(slotForCommandByte('\\'), 7);
  EXPECT_EQ(slotForCommandByte(']'), 8);
  EXPECT_EQ(slotForCommandByte('<'), 9);
  EXPECT_EQ(slotForCommandByte('>'), 10);
  EXPECT_EQ(slotForCommandByte('~'), 11);
  EXPECT_EQ(slotForCommandByte('%'), 12);
  EXPECT_EQ(slotForCommandByte('#'), 13);
  EXPECT_EQ(slotForCommandByte('$'), 14);
  EXPECT_EQ(slotForCommandByte('&'), 15);
  // Letters continue straight after the punctuation slots, so A is 16 and Z is 41.
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(slotForCommandByte(static_cast<uint8_t>(c)), c - 'A' + 16);
  for (uint8_t b : {uint8_t('}'), uint8_t('a'), uint8_t('z'), uint8_t('0'), uint8_t(0x7F), uint8_t(0), uint8_t(0x80)}) {
    EXPECT_EQ(slotForCommandByte(b), -1) << int(b);
  }
}

TEST(CommandTableTest, FormsAreUniqueAndBelongToAFamily) {
  std::set<std::pair<char, int>> seen;
  for (const auto& form : commandForms()) {
    // Sub-command and selector are folded into one number to make the key; sub -1 with selector 2,
    // for example, gives -254.
    EXPECT_TRUE(seen.insert({form.letter, form.sub * 256 + form.selector}).second) << form.letter << " " << form.sub;
    EXPECT_GE(slotForCommandByte(static_cast<uint8_t>(form.letter)), 4) << form.letter;
    EXPECT_EQ(form.sub >= 0, takesSubcommand(form.letter)) << form.letter;
    EXPECT_FALSE(form.effect.empty());
    for (char op : form.operands) EXPECT_NE(std::string_view("bwaevVuUsk*").find(op), std::string_view::npos);
    // A selector row belongs to a "k" form of its letter and sub-command.
    if (form.selector >= 0) {
      const CommandForm* parent = findCommandForm(form.letter, form.sub);
      ASSERT_NE(parent, nullptr) << form.letter;
      EXPECT_EQ(parent->operands, "k") << form.letter;
    }
  }
}

// The rows the decoder installs are the rows the assembler reads: every
// form with a handler runs, and the letters without a family run nothing.
TEST(CommandTableTest, TheDecoderDispatchesEveryFormOfTheTable) {
  testing::DecoderFixture f;
  const script::Dispatcher& dispatcher = f.decoder().dispatcher();
  for (const CommandForm& form : commandForms()) {
    // Selector rows are left out because the dispatcher is asked by letter and sub-command only;
    // their parent form stands for them.
    if (form.selector < 0) {
      EXPECT_TRUE(dispatcher.handles(form.letter, form.sub)) << form.letter << " " << form.sub;
    }
  }
  for (const auto& letter : script::commandLetters()) {
    bool hasForm = false;
    for (const CommandForm& form : commandForms()) hasForm = hasForm || form.letter == letter.letter;
    if (!hasForm) {
      EXPECT_FALSE(dispatcher.handles(letter.letter, -1)) << letter.letter;
    }
  }
}

}  // namespace
}  // namespace vantor::core
