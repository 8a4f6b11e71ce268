// The dispatcher: a 256-entry array, one entry per command byte, built from
// the rows of the installed families. A letter with sub-commands has a
// second 256-entry array for its sub-command byte. Each entry holds the
// handler and its family's context, so a command costs one indirect call.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "script/command_table.h"
#include "script/scenario_reader.h"

namespace vantor::script {

class Dispatcher {
 public:
  // Called for a command letter no installed family has rows for; gets
  // the command byte. Without one, such a command fails.
  using Missing = bool (*)(void* context, uint8_t command);

  // Installs every row of a family; each runs with `context`.
  template <typename Context>
  void install(FamilyRows<Context> family, Context& context) {
    // A row made for another context type is not installed (and so shows
    // up as a form nothing runs).
    for (const CommandForm& form : family.rows) {
      if (form.contextType == &kContextTag<Context>) add(form, &context);
    }
  }
  void setMissing(Missing missing, void* context) {
    missing_ = missing;
    missingContext_ = context;
  }

  // Runs the command `command`, reading its sub-command byte first when
  // its letter takes one. False ends the run.
  bool dispatch(uint8_t command, ScenarioReader& reader) const {
    const Entry& entry = entries_[command];
    if (entry.subcommands) {
      const uint8_t sub = reader.readByte();
      if (reader.overrun()) return false;
      const Target& target = (*entry.subcommands)[sub];
      return target.handler != nullptr && target.handler(target.context);
    }
    if (entry.direct.handler != nullptr) return entry.direct.handler(entry.direct.context);
    return missing_ != nullptr && missing_(missingContext_, command);
  }

  // True when a handler runs `letter` with sub-command `sub` (-1: none).
  bool handles(char letter, int sub) const;

  // The handler for the command at bytes[0] (with bytes[1] as its
  // sub-command byte when its letter takes one, `available` bytes being
  // there) and the length of command and sub-command; null when dispatch
  // would not reach a handler.
  DispatchTarget target(const uint8_t* bytes, int32_t available, int32_t& length) const {
    const Entry& entry = entries_[bytes[0]];
    if (entry.subcommands) {
      if (available < 2) return {};
      length = 2;
      return (*entry.subcommands)[bytes[1]];
    }
    length = 1;
    return entry.direct;
  }

 private:
  using Target = DispatchTarget;
  struct Entry {
    Target direct;
    std::unique_ptr<std::array<Target, 256>> subcommands;
  };

  // Rows without a handler (those below a "k" form) are skipped. A second
  // row for the same form replaces the first.
  void add(const CommandForm& form, void* context);

  std::array<Entry, 256> entries_;
  Missing missing_ = nullptr;
  void* missingContext_ = nullptr;
};

}  // namespace vantor::script
