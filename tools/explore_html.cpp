// explore.html: one self-contained page. Every text that comes from the
// game or the command line is HTML-escaped; the screenshots are data: URIs.
#include <cstdio>

#include "tools/explore_report.h"

namespace vantor::tools {
namespace {

std::string escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

const char kStyle[] = R"(body{font-family:sans-serif;margin:1.5em;color:#222;max-width:72em}
h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em;border-bottom:1px solid #ccc}
ul.tree,ul.tree ul{list-style:none;padding-left:1.4em;border-left:1px dashed #bbb}
ul.tree{padding-left:0;border-left:none}
.menu{font-weight:bold;margin:.4em 0}.item{color:#135;font-weight:bold}
.leaf{display:flex;gap:.8em;align-items:flex-start;margin:.3em 0 .8em 0}
.leaf img{border:1px solid #999;width:320px;height:auto;image-rendering:pixelated}
.end{display:inline-block;padding:0 .4em;border-radius:.3em;background:#dde}
.end.command-failed,.end.cycle,.end.wait-limit,.end.engine-error,.end.max-time,.end.budget{background:#fcc}
.printed{color:#555;font-size:.9em;white-space:pre-wrap}
.bar{display:inline-block;width:20em;height:.9em;background:#eee;border:1px solid #aaa;vertical-align:middle}
.bar span{display:block;height:100%;background:#4a4}
table{border-collapse:collapse}td{padding:.15em .6em}
.findings li{margin:.2em 0}.kind{font-family:monospace;color:#a33}
)";

// What a path's end means, for a person.
const char* endMeaning(const std::string& end) {
  if (end == "max-steps") return "a loop without a player wait (the step limit)";
  if (end == "max-time") return "the engine time limit";
  if (end == "command-failed") return "a command failed";
  if (end == "quit") return "the game ended";
  if (end == "cycle") return "back at a menu with the same variables";
  if (end == "joined") return "a menu another path reached first in the same state";
  if (end == "wait-limit") return "still waiting for keys after the wait limit";
  if (end == "budget") return "not explored: the run budget was used up";
  if (end == "engine-error") return "the engine did not run";
  return "";
}

std::string percent(size_t part, size_t whole) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / whole);
  return buffer;
}

class HtmlTree {
 public:
  HtmlTree(const Report& report, const std::vector<std::string>& images, std::string& out)
      : report_(report), images_(images), out_(out) {}

  void node(const TreeNode& n) {
    if (!n.menu) return leaf(n.path);
    out_ += "<div class=\"menu\">menu at " + std::to_string(n.page) + ":" + std::to_string(n.position) + "</div><ul>";
    for (size_t i = 0; i < n.children.size(); ++i) {
      out_ += "<li><span class=\"item\">" + std::to_string(i + 1) + ". " + escape(n.items[i]) + "</span>";
      node(*n.children[i]);
      out_ += "</li>";
    }
    out_ += "</ul>";
  }

 private:
  void leaf(int index) {
    if (index < 0) return;
    const ExplorePath& p = report_.result.paths[static_cast<size_t>(index)];
    const Json& state = p.last.state;
    out_ += "<div class=\"leaf\" id=\"path-" + std::to_string(index + 1) + "\">";
    const size_t at = static_cast<size_t>(index);
    if (at < images_.size() && !images_[at].empty()) {
      out_ += "<img alt=\"last screen of path " + std::to_string(index + 1) + "\" src=\"data:image/png;base64," +
              base64(images_[at]) + "\">";
    }
    out_ += "<div><b>path " + std::to_string(index + 1) + "</b> <span class=\"end " + escape(p.end) + "\">" +
            escape(p.end) + "</span> " + endMeaning(p.end) + ", at " + std::to_string(state["page"].integer()) + ":" +
            std::to_string(state["position"].integer()) + ", " + std::to_string(state["steps"].integer()) +
            " steps, " + std::to_string(state["time_ms"].integer()) + " ms";
    const auto& printed = state["printed_text"].array;
    if (!printed.empty()) {
      out_ += "<div class=\"printed\">";
      const size_t first = printed.size() > 3 ? printed.size() - 3 : 0;
      if (first > 0) out_ += "… ";
      for (size_t i = first; i < printed.size(); ++i) out_ += escape(printed[i].string) + (i + 1 < printed.size() ? " / " : "");
      out_ += "</div>";
    }
    for (const Json& box : state["message_boxes"].array) {
      out_ += "<div class=\"printed\">box: " + escape(box["caption"].string) + " " + escape(box["text"].string) + "</div>";
    }
    out_ += "</div></div>";
  }

  const Report& report_;
  const std::vector<std::string>& images_;
  std::string& out_;
};

}  // namespace

std::string reportHtml(const Report& report, const std::vector<std::string>& images) {
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>Exploration of " +
         escape(report.game) + "</title><style>";
  out += kStyle;
  out += "</style></head><body>\n<h1>Exploration of " + escape(report.game) + "</h1>\n";
  size_t commands = 0;
  size_t reached = 0;
  for (const auto& [page, list] : report.listing.commands) {
    commands += list.size();
    const auto ran = report.covered.find(page);
    if (ran == report.covered.end()) continue;
    for (int at : list) reached += ran->second.count(at);
  }
  out += "<p>" + std::to_string(report.result.paths.size()) + " paths, " + std::to_string(report.findings.size()) +
         " findings, " + std::to_string(reached) + " of " + std::to_string(commands) + " commands reached (" +
         percent(reached, commands) + "%).</p>\n";
  if (!report.listing.problem.empty()) out += "<p>The scenario could not be listed: " + escape(report.listing.problem) + "</p>\n";

  out += "<h2>Findings</h2>\n";
  if (report.findings.empty()) out += "<p>None.</p>\n";
  else out += "<ul class=\"findings\">";
  for (const Finding& f : report.findings) {
    out += "<li><span class=\"kind\">" + escape(f.kind) + "</span> ";
    if (f.path >= 0) out += "<a href=\"#path-" + std::to_string(f.path + 1) + "\">" + escape(f.text) + "</a>";
    else out += escape(f.text);
    out += "</li>";
  }
  if (!report.findings.empty()) out += "</ul>\n";

  out += "<h2>Choices</h2>\n<ul class=\"tree\"><li>start";
  std::string tree;
  HtmlTree(report, images, tree).node(report.result.root);
  out += tree + "</li></ul>\n";

  out += "<h2>Coverage</h2>\n<table>";
  for (const auto& [page, list] : report.listing.commands) {
    const auto ran = report.covered.find(page);
    size_t here = 0;
    if (ran != report.covered.end()) {
      for (int at : list) here += ran->second.count(at);
    }
    out += "<tr><td>page " + std::to_string(page) + "</td><td><span class=\"bar\"><span style=\"width:" +
           percent(here, list.size()) + "%\"></span></span></td><td>" + std::to_string(here) + " of " +
           std::to_string(list.size()) + " commands</td></tr>";
  }
  out += "</table>\n</body></html>\n";
  return out;
}

}  // namespace vantor::tools
