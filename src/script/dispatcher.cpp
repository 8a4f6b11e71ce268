/*
 * Stores command rows in the dispatch table and tells which forms have a handler.
 */
#include "script/dispatcher.h"

namespace vantor::script {

void Dispatcher::add(const CommandForm& form, void* context) {
  if (form.handler == nullptr) return;
  Entry& entry = entries_[static_cast<uint8_t>(form.letter)];
  const Target target{form.handler, context, form.operands};
  if (form.sub < 0) {
    entry.direct = target;
    return;
  }
  // Once a letter has this array, dispatch reads a sub-command byte for it and no longer reaches
  // its direct target.
  if (!entry.subcommands) entry.subcommands = std::make_unique<std::array<Target, 256>>();
  (*entry.subcommands)[static_cast<uint8_t>(form.sub)] = target;
}

bool Dispatcher::handles(char letter, int sub) const {
  const Entry& entry = entries_[static_cast<uint8_t>(letter)];
  if (sub < 0) return entry.direct.handler != nullptr;
  return entry.subcommands && (*entry.subcommands)[static_cast<uint8_t>(sub)].handler != nullptr;
}

}  // namespace vantor::script
