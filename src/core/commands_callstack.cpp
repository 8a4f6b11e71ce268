// Call-stack control: 'UC', 'UD', 'UG', 'UR', 'US', and 'UP' (placeholder
// boxes, and starting another program, which ends the run).
#include "core/commands_callstack.h"

#include <string>

#include "script/variable_run.h"

namespace vantor::core {
namespace {

// "まだ": the caption of the placeholder boxes of 'UP' 0 and 1.
constexpr const char* kNotYetCaption = "\x82\xdc\x82\xbe";
// Longest directory name, in bytes, that 'UP' 2 passes on; anything longer is cut.
constexpr size_t kDirectoryMax = 259;

// Builds the callback that the dropping calls of the call stack take: it writes value v to
// variable i of page p. It holds a reference to the reader's variable bank, so it must not outlive
// that bank.
script::CallStack::VariableWriter restorer(script::ScenarioReader& reader) {
  script::VariableBank& vars = reader.variables();
  return [&vars](uint16_t p, uint16_t i, uint16_t v) { vars.set({p, i}, v); };
}

bool drop(CallStackContext& c) {
  uint8_t b = c.reader.readByte();
  // The count is read for every b, even for 0, which does not use it. An expression is never
  // negative, so a script cannot pass the -1 that stands for all calls.
  auto n = static_cast<int32_t>(c.reader.evaluate());
  if (b == 0) {
    // The calls are dropped while their records still exist; emptying the stack first would leave
    // nothing for the writer to restore.
    c.callStack.dropPageCalls(-1, restorer(c.reader));
    c.callStack.assign(nullptr, 0);
  } else if (b == 1) {
    c.callStack.dropSubroutines(n, restorer(c.reader));
  } else if (b == 2) {
    c.callStack.dropPageCalls(n, restorer(c.reader));
  } else {
    return false;
  }
  return true;
}

// Any n other than 0 and 1 ends the run.
bool leave(CallStackContext& c) {
  script::ScenarioReader& r = c.reader;
  uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  if (n == 0) {
    c.callStack.dropPageCalls(-1, restorer(r));
    c.callStack.assign(nullptr, 0);
    r.loadPage(1);
    return true;
  }
  if (n != 1) return false;
  // The subroutines entered inside this page call go first, so that the page-call record can then
  // be popped.
  c.callStack.dropSubroutines(-1, restorer(r));
  uint16_t page = 0;
  int32_t position = 0;
  // Outside any page call there is nowhere to return to, and the run ends.
  if (!c.callStack.popPageCall(page, position)) return false;
  if (!r.loadPage(page)) return false;
  // The position belongs to the caller's page, so it is set only after that page is loaded.
  r.setPosition(position);
  return true;
}

bool popSaved(CallStackContext& c) {
  script::VariableAddress v;
  if (!c.reader.readVariableWithEnd(true, v)) return false;
  uint16_t n = c.reader.evaluate();
  // Values for variables past the page end are popped and dropped.
  script::VariableRun run(c.reader.variables(), v, n);
  // The value saved last comes off first, so the run is filled from its end. If 7, 8, 9 were
  // saved, the pops give 9, 8, 7 and the variables from v again read 7, 8, 9.
  for (uint16_t k = n; k > 0; --k) {
    uint16_t page, index, value;
    // The page and index noted at saving are not used: the values go to v, wherever they came
    // from. A stack that runs out ends the run, with the values stored so far kept.
    if (!c.callStack.popSavedVariable(page, index, value)) return false;
    run.set(k - 1u, value);
  }
  return true;
}

bool report(CallStackContext& c) {
  script::VariableAddress v;
  if (!c.reader.readVariableWithEnd(true, v)) return false;
  const script::CallStack& s = c.callStack;
  // Scripts find these by position, so the order is fixed; the first is a constant 0.
  const int32_t values[] = {0, s.pageDepth(), s.returnDepth(), s.savedVariables(), s.returnsInPageCall(),
                            s.variablesInFrame()};
  script::VariableRun(c.reader.variables(), v, 6).store(values, 6);
  return true;
}

bool save(CallStackContext& c) {
  script::VariableAddress v;
  if (!c.reader.readVariableWithEnd(true, v)) return false;
  uint16_t n = c.reader.evaluate();
  // Only the variables on v's page are saved.
  const script::VariableRun run(c.reader.variables(), v, n);
  // Saved in rising order, which is why popping fills downward.
  for (uint32_t k = 0; k < run.size(); ++k) {
    const auto index = static_cast<uint16_t>(v.index + k);
    // More saved variables than the stack holds end the run.
    if (!c.callStack.pushSavedVariable(v.page, index, run.get(k))) return false;
  }
  return true;
}

// The program of a command line: its first word, or a quoted first part.
std::string programOf(const std::string& commandLine) {
  // Leading blanks are skipped; a line of nothing but blanks names no program.
  size_t i = commandLine.find_first_not_of(' ');
  if (i == std::string::npos) return {};
  if (commandLine[i] == '"') {
    const size_t close = commandLine.find('"', i + 1);
    // A quoted name may hold blanks: "a b" -x gives a b. Without a closing quote the rest of the
    // line is taken.
    return commandLine.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
  }
  const size_t blank = commandLine.find(' ', i);
  // For run.exe /s this gives run.exe; the arguments are dropped.
  return commandLine.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
}

bool startProgram(CallStackContext& c) {
  script::ScenarioReader& r = c.reader;
  switch (r.readByte()) {
    case 0:
      // The operands have no effect on the box, but they must be read to bring the reader to the
      // next command.
      r.evaluate();
      r.evaluate();
      c.dialogs.messageBox("UP0", std::string(kNotYetCaption), platform::BoxButtons::Ok);
      return true;
    case 1: {
      std::string ignored;
      r.readStringArgument(ignored);
      r.evaluate();
      c.dialogs.messageBox("UP1", std::string(kNotYetCaption), platform::BoxButtons::Ok);
      return true;
    }
    case 2: {
      std::string directory;
      std::string commandLine;
      r.readStringArgument(directory);
      r.readStringArgument(commandLine);
      if (directory.size() > kDirectoryMax) directory.resize(kDirectoryMax);
      // Done before the program is looked up and started, so both happen with the new directory
      // current. An empty name keeps the present one.
      if (!directory.empty()) c.files.changeDirectory(c.files.resolveGameName(directory));
      // The program is started by its name alone, never through a shell:
      // a game's command line cannot make it run anything else.
      const std::string program = programOf(commandLine);
      if (!program.empty()) {
        // Only a name without a slash or backslash is searched for on the search path; one with a
        // directory part goes straight to the game's own name lookup.
        const bool bare = program.find_first_of("/\\") == std::string::npos;
        std::optional<std::string> path;
        if (bare) path = c.process.findOnSearchPath(c.codec.toUtf8(program));
        // Also the fallback for a bare name that the search path does not have.
        if (!path) path = c.files.resolveGameName(program);
        c.process.start(*path);
      }
      // The run ends here; the program is not waited for.
      return false;
    }
    default: return false;
  }
}

using R = script::Rows<CallStackContext>;
// As 'U' 'P' shows, a "k" row carries the handler and the rows after it describe the operands per
// selector; they must match the order in which startProgram reads.
constexpr script::CommandForm kRows[] = {
    R::form<&drop>('U', 'C', "be", "b 0: drop every call and empty the stack; 1: drop n subroutine calls; 2: drop n page calls"),
    R::form<&leave>('U', 'D', "e", "n 0: empty the stack and restart at page 1; 1: return from the current page call"),
    R::form<&popSaved>('U', 'G', "Ve", "pop n saved values into v + n - 1 down to v"),
    R::form<&report>('U', 'R', "V", "v..v+5 = 0, page depth, return depth, saved variables, returns in page call, variables in frame"),
    R::form<&save>('U', 'S', "Ve", "save the n variables from v on the call stack"),
    R::form<&startProgram>('U', 'P', "k", "b 0: expr, expr, box \"UP0\"; 1: string, expr, box \"UP1\"; 2: string d, string c: cd to d, start c, end the run"),
    R::selected('U', 'P', "ee", "a box \"UP0\" captioned \"not yet\"", 0),
    R::selected('U', 'P', "se", "a box \"UP1\" captioned \"not yet\"", 1),
    R::selected('U', 'P', "ss", "make d the current directory, start the program c, end the run", 2),
};

}  // namespace

script::FamilyRows<CallStackContext> callStackRows() { return {kRows}; }

}  // namespace vantor::core
