// Waiting for the first of several events. Each member is a WaitableEvent
// of its own (it can be handed to whoever signals it, the MIDI stream
// included); the group's waitAny() returns the first member set, in the
// order the members were added, which is the waiter's order of priority.
//
// Members are auto-reset (a wait that sees one clears it) or manual-reset
// (stays set until reset; for "the worker has ended"). Any thread may set
// a member; one thread at a time waits on the group.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sync.h"

namespace vantor::platform {

class EventGroup {
 public:
  explicit EventGroup(Sync& sync);
  ~EventGroup();
  EventGroup(const EventGroup&) = delete;
  EventGroup& operator=(const EventGroup&) = delete;

  // Adds a member, unsignalled; `name` labels it. The reference lives as
  // long as the group.
  WaitableEvent& add(std::string name, bool autoReset = true);

  // Waits until a member is set or `timeoutMs` passes (kWaitForever: no
  // limit); returns the index of the first member set (clearing it when
  // it is auto-reset), or -1 when the wait ended without one.
  int waitAny(uint32_t timeoutMs);

  const std::string& name(int index) const;

 private:
  class Member;
  bool takeFlag(size_t index);

  std::unique_ptr<WaitableEvent> wake_;
  std::vector<std::unique_ptr<Member>> members_;
};

}  // namespace vantor::platform
