// The explorer's search: replays of the game from the start, one per
// sequence of menu choices, depth first. A replay ends where the input
// script runs out; the explorer then answers what the game waits for and
// replays again, or forks at a menu, one replay per item. Runs are done by
// a `RunEngine` callback, several at once; the tree they build is read
// back in depth-first order, so the result does not depend on how many
// ran at once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/script_refill.h"
#include "tools/json_reader.h"

namespace vantor::tools {

// What one engine run left behind.
struct RunOutcome {
  bool started = false;     // the engine ran and wrote its end state
  std::string problem;      // why not, when it did not
  Json state;               // the end state
  std::map<int, std::vector<int>> coverage;  // page -> command positions
  std::string screenshot;   // path of its PNG, empty when none
  std::string errorOutput;  // what the engine wrote on stderr
};

// One run: the input script (one action a line), how many waits the
// engine may answer by itself where the script ends (it lists them in
// the end state's `answered`), and a serial number unique to the run.
using RunEngine =
    std::function<RunOutcome(const std::vector<std::string>& script, uint64_t answers, uint64_t serial)>;

struct ExploreSettings {
  std::vector<std::string> prefix;  // input script played first
  platform::DefaultAnswers answers;  // where a path's script ends
  uint64_t maxRuns = 5000;         // engine runs in all
  uint64_t maxWaits = 200;         // answered waits on one path
  int jobs = 1;
  // Called (under the explorer's lock) after each run.
  std::function<void(uint64_t pathsDone, uint64_t queued, uint64_t runs)> progress;
};

struct MenuChoice {
  int page = 0;
  int position = 0;
  int item = 0;
  std::string text;
};

// The end of one path: `end` is the engine's reason for the last run, or
// cycle (a menu seen before on this path with the same variables), joined
// (a menu another path reached first with the same variables), wait-limit,
// budget (--max-runs used up), engine-error.
struct ExplorePath {
  std::vector<MenuChoice> choices;
  std::vector<std::string> script;  // the input script of its last run: it replays the path
  std::string end;
  RunOutcome last;  // the last run of the path (empty for budget)
};

// A node of the tree in depth-first order: a menu with one child per
// item, or a path's end.
struct TreeNode {
  bool menu = false;
  int page = 0;
  int position = 0;
  std::vector<std::string> items;
  std::vector<std::unique_ptr<TreeNode>> children;  // menu: one per item
  int path = -1;                                    // leaf: index into `paths`
};

struct ExploreResult {
  TreeNode root;
  std::vector<ExplorePath> paths;  // depth-first order
  uint64_t runs = 0;
};

ExploreResult explore(const ExploreSettings& settings, const RunEngine& run);

}  // namespace vantor::tools
