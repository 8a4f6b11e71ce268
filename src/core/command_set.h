// Every command form this engine runs: the rows of all its families, as
// the assembler, the disassembler and the tests look them up.
#pragma once

#include <span>

#include "script/command_table.h"

namespace vantor::core {

// The rows of every family, family by family.
std::span<const script::CommandForm> commandForms();

// The form of `letter` with sub-command `sub` (-1: none), or null.
const script::CommandForm* findCommandForm(char letter, int sub);
// Below a "k" form: the row of `selector`, or null.
const script::CommandForm* findCommandForm(char letter, int sub, int selector);

}  // namespace vantor::core
