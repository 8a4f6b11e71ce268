/*
 * Joins the family tables into one list and searches it for a letter, sub-command and selector.
 */
#include "core/command_set.h"

#include <vector>

#include "core/command_families.h"

namespace vantor::core {

std::span<const script::CommandForm> commandForms() {
  // Built once, on the first call. Being static, it keeps returned spans and row pointers valid
  // for later callers.
  static const std::vector<script::CommandForm> forms = [] {
    std::vector<script::CommandForm> all;
    for (std::span<const script::CommandForm> family : familyRows()) all.insert(all.end(), family.begin(), family.end());
    return all;
  }();
  return forms;
}

// Selector -1 matches only rows that carry no selector of their own.
const script::CommandForm* findCommandForm(char letter, int sub) { return findCommandForm(letter, sub, -1); }

const script::CommandForm* findCommandForm(char letter, int sub, int selector) {
  for (const script::CommandForm& form : commandForms()) {
    if (form.letter == letter && form.sub == sub && form.selector == selector) return &form;
  }
  return nullptr;
}

}  // namespace vantor::core
