// Every form of the command table, assembled with plain operands and
// followed by 'O', run headless: the run must end on exactly that 'O'.
// This checks that each handler reads the operands its row declares — no
// more, no fewer — so the table, the assembler and the handlers agree.
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/command_set.h"
#include "script/operand_shapes.h"
#include "testkit/scenario_assembler.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

struct FormCase {
  std::string name;       // for the test's name: letter, sub-command, selector
  std::string statement;  // the assembly of the form
  std::string script;     // the input script of the run, for forms that open a dialog
};

// The mnemonic of a row: the letter, then the sub-command as a letter or
// as a number operand.
std::string mnemonic(const script::CommandForm& form, std::vector<std::string>& operands) {
  std::string text(1, form.letter);
  if (form.sub >= 0) {
    if (std::isalnum(form.sub)) {
      text += static_cast<char>(form.sub);
    } else {
      operands.push_back(std::to_string(form.sub));
    }
  }
  return text;
}

std::string operandFor(char kind) {
  switch (kind) {
    case 'b': return "0";
    case 'w': return "0";
    case 'a': return "done";
    case 'e': return "1";
    case 'v':
    case 'V': return "v100";
    case 'u':
    case 'U': return "v101";
    case 's': return "\"a\"";
    default: return "?";
  }
}

// Operands other than the plain ones, where the plain ones would make the
// form fail: a byte that must be in a range, a page that must exist.
const std::map<std::string, std::vector<std::string>> kOperandOverrides = {
    {"CK", {"1", "0", "0", "8", "8", "1", "1", "1", "1"}},  // kind 1 to 3
    {"EC", {"0"}},                                            // area 0: the visible screen
    {"DC", {"1", "9", "1"}},                                  // array page 1 of 10 variables
    {"DS", {"v101", "v102", "0", "1"}},                       // bind to array page 1
    {"UG", {"v100", "0"}},                                    // pop none: the stack is empty
    {"LH", {"'D'", "3", "1"}},                                // the data set; 3 asks, stages nothing
};

// The dialogs are answered by the input script.
const std::map<std::string, std::string> kScripts = {
    {"MI", "cancel\n"},
    {"MJ", "cancel\n"},
    {"NI", "cancel\n"},
    {"LX_71", "cancel\n"},
    {"KI", "cancel\n"},
};

std::string statementFor(const script::CommandForm& form, std::string_view signature, const std::string& key) {
  std::vector<std::string> operands;
  std::string text = mnemonic(form, operands);
  if (form.selector >= 0) operands.push_back(std::to_string(form.selector));
  if (auto it = kOperandOverrides.find(key); it != kOperandOverrides.end()) {
    operands.insert(operands.end(), it->second.begin(), it->second.end());
  } else {
    for (char kind : signature) operands.push_back(operandFor(kind));
  }
  for (size_t i = 0; i < operands.size(); ++i) text += (i == 0 ? " " : ", ") + operands[i];
  return text;
}

// The forms whose operands follow a shape of their own ('*').
std::vector<FormCase> shapedForms() {
  return {
      {"LoopHead", "< 1, done, v100, 1, 0, 1", ""},
      {"LoopHeadKind0", "< 0, done, v100, 1, 0, 1", ""},
      {"PageCall", "~ call 1, done", ""},
      {"PageFetch", "~ fetch v100", ""},
      {"MenuItem", "$ done\n text \"あ\"\n $", ""},
      {"VolumeNothing", "SV 7", ""},
      {"VolumeExpression", "SV 2, 1", ""},
      {"VolumeVariable", "SV 6, v100", ""},
      {"LineFadeStart", "SX 1, 1, 50, 50, 1", ""},
      {"LineFadeFinished", "SX 3, 2, v100", ""},
      {"LineFadeStop", "SX 2, 3", ""},
      {"LineFadePercentage", "SX 0, 4, v100", ""},
      {"LineFadeOther", "SX 0, 9", ""},
  };
}

// Forms that wait for the player, jump away or end the run by design; the
// reason stands beside each.
const std::map<std::string, std::string> kNotLandingOnO = {
    {"O", "ends the run itself"},
    {"A", "waits for a key"},
    {"QB", "reads its operands and fails"},
    {"IK", "waits for a key with the selector byte 0"},
    {"ZZ_0", "ends the run"},
    {"UP_2", "starts a program and ends the run"},
    {"UD", "returns from a page call there is none of"},
    {"%", "page call to a page the game does not have"},
    {"&", "continues on a page the game does not have"},
};

std::string keyOf(const script::CommandForm& form) {
  std::string key(1, form.letter);
  // A sub-command byte that is no letter or digit by its number, marked so
  // that it never reads as one that is ('K' 0 and 'K' '0').
  if (form.sub >= 0) key += std::isalnum(form.sub) ? std::string(1, static_cast<char>(form.sub)) : "x" + std::to_string(form.sub);
  if (form.selector >= 0) key += "_" + std::to_string(form.selector);
  return key;
}

std::vector<FormCase> everyForm() {
  std::vector<FormCase> cases;
  for (const script::CommandForm& form : core::commandForms()) {
    // The shaped forms come below; a "k" row runs through its selector rows.
    if (form.operands == "*" || form.operands == "k" || form.selector >= 0) continue;
    const std::string key = keyOf(form);
    if (kNotLandingOnO.contains(key)) continue;
    const auto script = kScripts.find(key);
    cases.push_back({key, statementFor(form, form.operands, key), script != kScripts.end() ? script->second : ""});
  }
  for (const script::CommandForm& form : core::commandForms()) {
    if (form.selector < 0) continue;
    const std::string key = keyOf(form);
    if (kNotLandingOnO.contains(key)) continue;
    const auto script = kScripts.find(key);
    cases.push_back({key, statementFor(form, form.operands, key), script != kScripts.end() ? script->second : ""});
  }
  for (FormCase& shaped : shapedForms()) cases.push_back(shaped);
  return cases;
}

void PrintTo(const FormCase& form, std::ostream* out) { *out << form.statement; }

std::string testName(const ::testing::TestParamInfo<FormCase>& info) {
  std::string name;
  for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : "x" + std::to_string(static_cast<uint8_t>(c));
  return name;
}

class EveryFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(EveryFormTest, LandsOnTheFollowingO) {
  const std::string source = "page 1\n " + GetParam().statement + "\ndone:\n O\n";
  const testkit::ScenarioPages pages = testkit::assembleOrThrow(source);
  const std::vector<uint8_t>& page = pages.at(1);
  ASSERT_EQ(page.back(), 'O');
  TempDir work;
  auto run = runHeadless(work, buildGame(work, source), {"--max-steps", "20"}, GetParam().script);
  EXPECT_EQ(run.state["reason"].string, "command-failed") << source << run.program.err;
  EXPECT_EQ(run.state["page"].integer(), 1) << source;
  // The 'O' was the command that ended the run: the reader stands just after it.
  EXPECT_EQ(run.state["position"].integer(), static_cast<int64_t>(page.size())) << source;
}

INSTANTIATE_TEST_SUITE_P(Table, EveryFormTest, ::testing::ValuesIn(everyForm()), testName);

// The list above names only forms the table has.
TEST(EveryFormTest, TheListNamesFormsOfTheTable) {
  std::set<std::string> keys;
  for (const script::CommandForm& form : core::commandForms()) keys.insert(keyOf(form));
  for (const auto& [key, reason] : kNotLandingOnO) EXPECT_TRUE(keys.contains(key)) << key << ": " << reason;
  for (const auto& [key, operands] : kOperandOverrides) EXPECT_TRUE(keys.contains(key)) << key;
}

}  // namespace
}  // namespace vantor::testing
