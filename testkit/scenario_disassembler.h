// The scenario disassembler: page bytes to the assembly of
// docs/scenario-assembly.md, such that assembling the text gives back the
// same bytes, byte for byte, whatever the page holds.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "testkit/scenario_assembler.h"

namespace vantor::testkit {

// All pages in one text; '~ call' targets in pages of the set get labels.
std::string disassembleScenario(const ScenarioPages& pages);
std::string disassemblePage(int number, std::span<const uint8_t> bytes);

}  // namespace vantor::testkit
