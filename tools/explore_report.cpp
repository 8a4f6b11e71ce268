/*
 * Turns the result of an exploration into findings and a JSON report, with helpers that list a
 * game's commands by page and shrink a screenshot. analyse merges the coverage of every path's
 * last run and then lets four passes append to one shared findings vector. reportJson only reads
 * the report, so analyse has to run first or the coverage counts and findings come out empty.
 * Listing and coverage both map a page to command positions, and comparing the two shows what no
 * path ran.
 */
#include "tools/explore_report.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/json_writer.h"
#include "testkit/game_builder.h"
#include "testkit/picture_png.h"
#include "testkit/scenario_disassembler.h"

namespace vantor::tools {
namespace {

// For example, page 3 and position 120 give "3:120".
std::string place(int page, int position) { return std::to_string(page) + ":" + std::to_string(position); }

// Indexes count from 0 but readers see numbers from 1: index 0 is "path 1". reportJson adds the
// same 1 to a finding's path, so text and field agree.
std::string pathName(int index) { return "path " + std::to_string(index + 1); }

// Adds at most one finding per path, chosen by its end string. An end that matches no branch adds
// nothing, so a new kind of end stays silent until it gets a branch here.
void addEndFindings(Report& report) {
  for (size_t i = 0; i < report.result.paths.size(); ++i) {
    const ExplorePath& p = report.result.paths[i];
    const int index = static_cast<int>(i);
    const Json& state = p.last.state;
    const int page = static_cast<int>(state["page"].integer());
    const int position = static_cast<int>(state["position"].integer());
    if (p.end == "command-failed") {
      std::string text = pathName(index) + ": a command failed at " + place(page, position);
      const std::string& err = p.last.errorOutput;
      // Only the first line of stderr is quoted. Without a newline, find gives npos and substr
      // takes the whole text.
      if (!err.empty()) text += " (" + err.substr(0, err.find('\n')) + ")";
      report.findings.push_back({"failing-command", text, index, page, position});
    } else if (p.end == "cycle" || p.end == "joined") {
      if (p.end == "joined") continue;  // not a fault: another path goes on from there
      // The place comes from the menu object, not from the state's own page and position, because
      // the search also tells menus apart by the menu's page and position.
      const Json& menu = state["menu"];
      const int menuPage = static_cast<int>(menu["page"].integer());
      const int menuPosition = static_cast<int>(menu["position"].integer());
      report.findings.push_back({"cycle",
                                 pathName(index) + ": back at the menu at " + place(menuPage, menuPosition) +
                                     " with the same variables",
                                 index, menuPage, menuPosition});
    } else if (p.end == "wait-limit") {
      report.findings.push_back({"wait-limit", pathName(index) + ": still waiting for keys at " +
                                                   place(page, position) + " after the wait limit",
                                 index, page, position});
    } else if (p.end == "max-time") {
      report.findings.push_back({"max-time", pathName(index) + ": the engine time limit ended it at " +
                                                 place(page, position),
                                 index, page, position});
    } else if (p.end == "budget") {
      // A path cut off by the budget can carry a default outcome without any state, so no place is
      // given. Page and position stay at -1 and reportJson leaves them out.
      report.findings.push_back({"budget", pathName(index) + ": not explored, --max-runs was used up", index});
    } else if (p.end == "engine-error") {
      report.findings.push_back({"engine-error", pathName(index) + ": " + p.last.problem, index});
    }
  }
}

// Makes one finding per distinct pair of caption and text, however many paths show it. A box
// "Save" with text "Done" on path indexes 0 and 2 reads: message box "Save": Done (2 paths, first
// path 1).
void addBoxFindings(Report& report) {
  std::map<std::pair<std::string, std::string>, std::pair<int, int>> boxes;  // -> first path, paths
  // The map sorts by caption and text, so this list keeps the order in which boxes were first met.
  std::vector<std::pair<std::string, std::string>> order;
  for (size_t i = 0; i < report.result.paths.size(); ++i) {
    // A set, so that a box shown several times on one path counts that path once.
    std::set<std::pair<std::string, std::string>> here;
    for (const Json& box : report.result.paths[i].last.state["message_boxes"].array) {
      here.insert({box["caption"].string, box["text"].string});
    }
    for (const auto& key : here) {
      // try_emplace leaves an existing entry alone, so the first path stays the lowest index. The
      // count starts at 0 because the increment below runs for new and known boxes alike.
      auto [it, fresh] = boxes.try_emplace(key, static_cast<int>(i), 0);
      if (fresh) order.push_back(key);
      ++it->second.second;
    }
  }
  for (const auto& key : order) {
    const auto [first, count] = boxes[key];
    std::string text = "message box";
    if (!key.first.empty()) text += " \"" + key.first + "\"";
    text += ": " + key.second + " (" + std::to_string(count) + (count == 1 ? " path" : " paths") + ", first " +
            pathName(first) + ")";
    report.findings.push_back({"message-box", text, first});
  }
}

// A page counts as reached as soon as it has a key in covered, even with no positions under it.
// Single commands missed on a reached page make no finding; they appear only under not_reached in
// the JSON.
void addListingFindings(Report& report) {
  for (const auto& [page, commands] : report.listing.commands) {
    if (report.covered.count(page) == 0) {
      report.findings.push_back({"page-never-reached", "page " + std::to_string(page) + " was never reached (" +
                                                           std::to_string(commands.size()) + " commands)",
                                 -1, page});
    }
  }
}

// Runs the message window drew past its line's end, each text once, with
// the first path that shows it.
void addOverflowFindings(Report& report) {
  std::set<std::string> seen;
  for (size_t i = 0; i < report.result.paths.size(); ++i) {
    const Json& state = report.result.paths[i].last.state;
    for (const Json& o : state["text_overflows"].array) {
      // The overflow names its text by index into printed_text. The bound check also catches a
      // negative index, which becomes a huge size_t.
      const auto run = static_cast<size_t>(o["run"].integer());
      const std::string text = run < state["printed_text"].array.size() ? state["printed_text"][run].string : "";
      if (!seen.insert(text).second) continue;
      report.findings.push_back({"text-too-wide",
                                 "\"" + text + "\" ends at x " + std::to_string(o["right"].integer()) +
                                     ", past the window's edge at " + std::to_string(o["limit"].integer()),
                                 static_cast<int>(i)});
    }
  }

}

void intField(core::JsonWriter& json, const char* name, int64_t value) {
  json.key(name);
  json.value(value);
}

void writeStrings(core::JsonWriter& json, const Json& list) {
  json.beginArray();
  for (const Json& item : list.array) json.value(item.string);
  json.endArray();
}

}  // namespace

// When the volumes cannot be read, the listing has no pages and only the problem is set. The
// report then has no never-reached pages and an empty coverage object.
GameListing listGame(const std::string& gameDir) {
  GameListing listing;
  std::string error;
  auto volumes = testkit::readScenarioVolumeSet(gameDir, error);
  if (!volumes) {
    listing.problem = error;
    return listing;
  }
  testkit::ScenarioPages pages;
  for (const auto& entry : volumes->set.entries) pages[entry.entry] = entry.data;
  const auto lines = testkit::listScenario(pages);
  // Indexing creates the entry, so a page without a single command line is still listed, with 0
  // commands.
  for (const auto& page : pages) listing.commands[page.first];
  for (const auto& line : lines) {
    if (line.kind == testkit::ListingLine::Kind::Command) {
      listing.commands[line.page].push_back(static_cast<int>(line.offset));
    }
  }
  return listing;
}

// Clearing first makes a second call give the same report instead of doubled findings.
void analyse(Report& report) {
  report.covered.clear();
  report.findings.clear();
  // The union over all paths: positions {0, 8} from one path and {8, 20} from another give {0, 8,
  // 20} for that page.
  for (const ExplorePath& p : report.result.paths) {
    for (const auto& [page, positions] : p.last.coverage) report.covered[page].insert(positions.begin(), positions.end());
  }
  // The order of these calls is the order of the findings in the report.
  addEndFindings(report);
  addBoxFindings(report);
  addListingFindings(report);
  addOverflowFindings(report);
}

std::string reportJson(const Report& report) {
  core::JsonWriter json;
  json.beginObject();
  json.key("game");
  json.value(report.game);
  json.key("paths");
  json.beginArray();
  for (size_t i = 0; i < report.result.paths.size(); ++i) {
    const ExplorePath& p = report.result.paths[i];
    const Json& state = p.last.state;
    json.beginObject();
    json.key("choices");
    json.beginArray();
    for (const MenuChoice& c : p.choices) {
      json.beginObject();
      intField(json, "page", c.page);
      intField(json, "position", c.position);
      intField(json, "item", c.item);
      json.key("text");
      json.value(c.text);
      json.endObject();
    }
    json.endArray();
    json.key("end");
    json.value(p.end);
    for (const char* field : {"page", "position", "steps", "time_ms"}) intField(json, field, state[field].integer());
    json.key("message_boxes");
    json.beginArray();
    for (const Json& box : state["message_boxes"].array) {
      json.beginObject();
      for (const char* field : {"caption", "text", "answer"}) {
        json.key(field);
        json.value(box[field].string);
      }
      json.endObject();
    }
    json.endArray();
    json.key("printed_text");
    writeStrings(json, state["printed_text"]);
    json.key("text_overflows");
    json.beginArray();
    for (const Json& o : state["text_overflows"].array) {
      json.beginObject();
      for (const char* field : {"run", "right", "limit"}) intField(json, field, o[field].integer());
      json.endObject();
    }
    json.endArray();
    // Written only when the run stopped with a menu in its state, so a reader has to expect the
    // key to be absent.
    if (state.has("menu")) {
      json.key("menu_items");
      writeStrings(json, state["menu"]["items"]);
    }
    json.key("screenshot");
    // The thumbnails may be fewer than the paths, or not filled in at all; a path without one gets
    // an empty string.
    json.value(i < report.thumbnails.size() ? report.thumbnails[i] : std::string());
    json.key("script");
    json.beginArray();
    for (const std::string& line : p.script) json.value(line);
    json.endArray();
    json.endObject();
  }
  json.endArray();
  json.key("coverage");
  json.beginObject();
  // Goes by the listing's pages, so a page that ran but is not in the listing does not appear
  // here.
  for (const auto& [page, commands] : report.listing.commands) {
    const auto ran = report.covered.find(page);
    json.key(std::to_string(page));
    json.beginObject();
    json.key("commands");
    json.value(static_cast<uint64_t>(commands.size()));
    // Counted while not_reached is being written, which is why "reached" follows that array. With
    // commands {0, 8, 20} and 0 and 8 covered, the page gets commands 3, not_reached [20] and
    // reached 2.
    int64_t reached = 0;
    json.key("not_reached");
    json.beginArray();
    for (int at : commands) {
      if (ran != report.covered.end() && ran->second.count(at) != 0) {
        ++reached;
      } else {
        json.value(static_cast<int64_t>(at));
      }
    }
    json.endArray();
    json.key("reached");
    json.value(reached);
    json.endObject();
  }
  json.endObject();
  if (!report.listing.problem.empty()) {
    json.key("listing_problem");
    json.value(report.listing.problem);
  }
  json.key("findings");
  json.beginArray();
  for (const Finding& f : report.findings) {
    json.beginObject();
    json.key("kind");
    json.value(f.kind);
    json.key("text");
    json.value(f.text);
    // -1 means the finding has no such value, and the key is then left out.
    if (f.path >= 0) intField(json, "path", f.path + 1);
    if (f.page >= 0) intField(json, "page", f.page);
    if (f.position >= 0) intField(json, "position", f.position);
    json.endObject();
  }
  json.endArray();
  json.endObject();
  json.newline();
  return json.text();
}

// Averages each block of 2 by 2 pixels into one. An image under 2 pixels either way is refused,
// since halving it would leave a side of 0.
std::string thumbnailPng(const std::string& path) {
  testkit::RgbaImage image;
  std::string error;
  if (path.empty() || !testkit::readPng(path, image, error) || image.width < 2 || image.height < 2) return "";
  testkit::RgbaImage small;
  // An odd last column or row is dropped: a width of 641 gives 320, and the loops read no further
  // than column 639.
  small.width = image.width / 2;
  small.height = image.height / 2;
  small.rgba.resize(static_cast<size_t>(small.width) * small.height * 4);
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) {
      uint8_t* out = &small.rgba[(static_cast<size_t>(y) * small.width + x) * 4];
      for (int c = 0; c < 4; ++c) {
        const int sum = image.at(2 * x, 2 * y)[c] + image.at(2 * x + 1, 2 * y)[c] + image.at(2 * x, 2 * y + 1)[c] +
                        image.at(2 * x + 1, 2 * y + 1)[c];
        // Adding 2 rounds to the nearest value: a sum of 10 gives 3. The largest sum, 4 * 255 =
        // 1020, gives 255, so the result fits a byte.
        out[c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  // The copy is written beside the source, as shot.png.small.png for shot.png, and read back for
  // its bytes. It is not removed here, so the source's folder has to be writable and cleaned up by
  // its owner.
  const std::filesystem::path smallPath = path + ".small.png";
  if (!testkit::writePng(smallPath.string(), small, false, error)) return "";
  std::ifstream in(smallPath, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace vantor::tools
