// Marks a wait for the player (the headless script presses its `key`
// actions there) for as long as it lasts: key waits and selection menus.
#pragma once

#include "platform/events.h"

namespace vantor::input {

class PlayerWait {
 public:
  explicit PlayerWait(platform::EventPump& events) : events_(events) { events_.playerWait(true); }
  ~PlayerWait() { events_.playerWait(false); }
  PlayerWait(const PlayerWait&) = delete;
  PlayerWait& operator=(const PlayerWait&) = delete;

 private:
  platform::EventPump& events_;
};

}  // namespace vantor::input
