#include "tools/explore_tree.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/script_refill.h"

namespace vantor::tools {
namespace {

using NodeId = std::vector<int>;

// A replay waiting to run: the choices that lead to it and the script
// that plays them.
struct Job {
  NodeId id;
  std::vector<std::string> script;
  std::vector<MenuChoice> choices;
  std::vector<std::string> ancestors;  // the menu states on the way
  uint64_t waits = 0;
  std::map<std::string, int> keyAnswers;  // Enters per key wait since the last menu
};

// What became of a node of the tree.
struct Recorded {
  bool menu = false;
  bool expanded = false;
  std::string state;  // menu: page, position and variables digest
  int page = 0;
  int position = 0;
  std::vector<std::string> items;
  std::string end;  // a path's end
  std::vector<MenuChoice> choices;
  std::vector<std::string> script;
  RunOutcome outcome;
};

std::string menuState(const Json& state) {
  const Json& menu = state["menu"];
  return std::to_string(menu["page"].integer()) + ":" + std::to_string(menu["position"].integer()) + ":" +
         state["variables_digest"].string;
}

std::string waitPlace(const Json& state) {
  return std::to_string(state["page"].integer()) + ":" + std::to_string(state["position"].integer());
}

// The keys that choose item `item` of `count`: Up until the first item
// whatever was highlighted (from none, Up goes to the first), Down to the
// item, Enter.
void appendChoice(std::vector<std::string>& script, size_t count, size_t item) {
  for (size_t i = 0; i < count; ++i) script.push_back("key Up");
  for (size_t i = 0; i < item; ++i) script.push_back("key Down");
  script.push_back("key Enter");
}

class Search {
 public:
  Search(const ExploreSettings& settings, const RunEngine& run) : settings_(settings), run_(run) {
    Job root;
    root.script = settings.prefix;
    pending_.push_back(std::move(root));
  }

  void runAll() {
    const int jobs = std::max(1, settings_.jobs);
    std::vector<std::thread> workers;
    for (int i = 1; i < jobs; ++i) workers.emplace_back([this] { work(); });
    work();
    for (auto& worker : workers) worker.join();
  }

  ExploreResult result() {
    ExploreResult out;
    out.runs = runs_;
    std::set<std::string> seen;
    walk({}, {}, seen, out.root, out.paths);
    return out;
  }

 private:
  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !pending_.empty() || active_ == 0; });
      if (pending_.empty()) return;
      Job job = std::move(pending_.back());
      pending_.pop_back();
      if (runs_ >= settings_.maxRuns) {
        finish(job, "budget", RunOutcome{});
        continue;
      }
      const uint64_t serial = ++runs_;
      ++active_;
      lock.unlock();
      const uint64_t answers = settings_.maxWaits > job.waits ? settings_.maxWaits - job.waits : 0;
      RunOutcome outcome = run_(job.script, answers, serial);
      lock.lock();
      --active_;
      take(std::move(job), std::move(outcome));
      if (settings_.progress) settings_.progress(pathsDone_, pending_.size(), runs_);
      wake_.notify_all();
    }
  }

  void finish(const Job& job, const std::string& end, RunOutcome outcome) {
    Recorded& r = recorded_[job.id];
    r.menu = false;
    r.end = end;
    r.choices = job.choices;
    r.script = job.script;
    r.outcome = std::move(outcome);
    ++pathsDone_;
  }

  // Decides what follows a run: the path ends, the menu forks, or (when
  // the engine stopped short of a menu with answers left) the next wait is
  // answered here and the game replayed.
  void take(Job job, RunOutcome outcome) {
    if (!outcome.started) return finish(job, "engine-error", std::move(outcome));
    const Json& state = outcome.state;
    // The waits the engine answered by itself belong to the path's script.
    for (const Json& line : state["answered"].array) {
      job.script.push_back(line.string);
      ++job.waits;
    }
    const std::string reason = state["reason"].string;
    if (reason != "script-exhausted") return finish(job, reason, std::move(outcome));
    const std::string waiting = state["waiting_for"].string;
    if (waiting == "menu" && state.has("menu")) return fork(std::move(job), std::move(outcome));
    if (job.waits >= settings_.maxWaits) return finish(job, "wait-limit", std::move(outcome));
    ++job.waits;
    // File and network dialogs have no default answer of their own: Enter.
    const platform::AwaitedInput awaited = waiting == "text"     ? platform::AwaitedInput::Text
                                           : waiting == "number" ? platform::AwaitedInput::Number
                                                                 : platform::AwaitedInput::PlayerWait;
    int unused = 0;
    int& enters = awaited == platform::AwaitedInput::PlayerWait ? job.keyAnswers[waitPlace(state)] : unused;
    job.script.push_back(platform::defaultAnswerLine(settings_.answers, awaited, enters));
    pending_.push_back(std::move(job));
  }

  void fork(Job job, RunOutcome outcome) {
    const Json& menu = outcome.state["menu"];
    const std::string state = menuState(outcome.state);
    Recorded& r = recorded_[job.id];
    r.menu = true;
    r.state = state;
    r.page = static_cast<int>(menu["page"].integer());
    r.position = static_cast<int>(menu["position"].integer());
    r.items.clear();
    for (const Json& item : menu["items"].array) r.items.push_back(item.string);
    r.choices = job.choices;
    r.script = job.script;
    // A menu seen before with the same variables leads where it led then:
    // on this path that is a cycle; a path earlier in depth-first order
    // that reached it covers it (a later one does not: the tree is read in
    // that order, and the earlier one must then be the one followed).
    const bool cycle = std::find(job.ancestors.begin(), job.ancestors.end(), state) != job.ancestors.end();
    auto first = firstAt_.find(state);
    const bool joined = first != firstAt_.end() && first->second < job.id;
    if (first == firstAt_.end() || job.id < first->second) firstAt_[state] = job.id;
    r.outcome = std::move(outcome);
    if (cycle || joined) {
      r.end = cycle ? "cycle" : "joined";
      ++pathsDone_;
      return;
    }
    r.expanded = true;
    // Children in reverse so that the first item is taken first.
    for (size_t i = r.items.size(); i-- > 0;) {
      Job child;
      child.id = job.id;
      child.id.push_back(static_cast<int>(i));
      child.script = job.script;
      appendChoice(child.script, r.items.size(), i);
      child.choices = job.choices;
      child.choices.push_back({r.page, r.position, static_cast<int>(i), r.items[i]});
      child.ancestors = job.ancestors;
      child.ancestors.push_back(state);
      child.waits = job.waits + 1;
      pending_.push_back(std::move(child));
    }
  }

  void leaf(Recorded& r, const std::string& end, TreeNode& node, std::vector<ExplorePath>& paths) {
    node.path = static_cast<int>(paths.size());
    paths.push_back({r.choices, r.script, end, r.outcome});
  }

  void walk(const NodeId& id, std::vector<std::string> ancestors, std::set<std::string>& seen, TreeNode& node,
            std::vector<ExplorePath>& paths) {
    auto found = recorded_.find(id);
    if (found == recorded_.end()) {
      Recorded none;
      return leaf(none, "budget", node, paths);
    }
    Recorded& r = found->second;
    if (!r.menu) return leaf(r, r.end, node, paths);
    if (std::find(ancestors.begin(), ancestors.end(), r.state) != ancestors.end()) return leaf(r, "cycle", node, paths);
    if (seen.count(r.state) != 0) return leaf(r, "joined", node, paths);
    seen.insert(r.state);
    if (!r.expanded) return leaf(r, "budget", node, paths);
    node.menu = true;
    node.page = r.page;
    node.position = r.position;
    node.items = r.items;
    ancestors.push_back(r.state);
    for (size_t i = 0; i < r.items.size(); ++i) {
      NodeId child = id;
      child.push_back(static_cast<int>(i));
      node.children.push_back(std::make_unique<TreeNode>());
      walk(child, ancestors, seen, *node.children.back(), paths);
    }
  }

  const ExploreSettings& settings_;
  const RunEngine& run_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job> pending_;  // a stack: depth first
  int active_ = 0;
  uint64_t runs_ = 0;
  uint64_t pathsDone_ = 0;
  std::map<NodeId, Recorded> recorded_;
  std::map<std::string, NodeId> firstAt_;  // menu state -> the earliest node that reached it
};

}  // namespace

ExploreResult explore(const ExploreSettings& settings, const RunEngine& run) {
  Search search(settings, run);
  search.runAll();
  return search.result();
}

}  // namespace vantor::tools
