// The explorer's report: what the paths found (findings), explore.json
// with every path, and a one-page explore.html that shows the tree of
// choices, each path's last screen, the coverage of every page and the
// findings.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/explore_tree.h"

namespace vantor::tools {

// What the game's scenario holds, from its listing.
struct GameListing {
  std::string problem;                             // when the scenario could not be read
  std::map<int, std::vector<int>> commands;  // page -> command positions
};

GameListing listGame(const std::string& gameDir);

struct Finding {
  std::string kind;  // failing-command, message-box, page-never-reached, text-too-wide, cycle, and
                     // wait-limit, max-time, budget, engine-error
  std::string text;  // what a person reads
  int path = -1;     // the first path that shows it (index), -1 for none
  int page = -1;
  int position = -1;
};

struct Report {
  std::string game;
  ExploreResult result;
  GameListing listing;
  std::map<int, std::set<int>> covered;  // page -> positions some path ran
  std::vector<Finding> findings;
  std::vector<std::string> thumbnails;  // per path: file name under the report folder, or empty
};

// Fills `covered` and `findings`.
void analyse(Report& report);

std::string reportJson(const Report& report);
// `images` per path: the PNG bytes of its thumbnail, or empty.
std::string reportHtml(const Report& report, const std::vector<std::string>& images);

// Half-size copy of the PNG at `path`; empty on failure.
std::string thumbnailPng(const std::string& path);

}  // namespace vantor::tools
