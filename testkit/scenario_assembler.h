// The scenario assembler: readable assembly text (docs/scenario-assembly.md)
// to scenario pages. Command forms come from the engine's command table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::testkit {

// Page number to the page's bytes, header included.
using ScenarioPages = std::map<int, std::vector<uint8_t>>;

struct AssemblyError {
  std::string file;
  int line = 0;
  std::string message;
};

// "file:line: message"
std::string describe(const AssemblyError& error);

struct AssemblyResult {
  ScenarioPages pages;  // only meaningful when there are no errors
  std::vector<AssemblyError> errors;
  bool ok() const { return errors.empty(); }
};

// Never throws on bad input: every problem becomes an error with its line.
AssemblyResult assembleScenario(std::string_view source, std::string_view fileName = "scenario.vsa");

// For tests: the pages, or std::runtime_error carrying every error line.
ScenarioPages assembleOrThrow(std::string_view source, std::string_view fileName = "scenario.vsa");

}  // namespace vantor::testkit
