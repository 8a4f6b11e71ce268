// Where the command reader hands message text: the message window
// implements it; the run loop and the end state above see only this.
#pragma once

#include <string>
#include <vector>

namespace vantor::text {

// A printed run whose end lay past the right edge of its slot: nothing
// wraps, so the rest was drawn outside the window.
struct RunOverflow {
  size_t run = 0;  // index into printedRuns()
  int right = 0;   // the cursor after the run
  int limit = 0;   // the slot's right edge + 1
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // The current slot is full: the next text waits for a key first.
  virtual bool pageIsFull() const = 0;
  // Clears the current slot (presenting it), resets the cursor and clears
  // the page-full flag. False when there is no screen to draw on.
  virtual bool startNewPage() = 0;
  // Prints Shift-JIS text at the cursor, presenting what changed. False
  // when there is no screen to draw on.
  virtual bool printMessage(const std::string& sjisText) = 0;
  // Each run printed so far, as drawn (after the width conversion).
  virtual const std::vector<std::string>& printedRuns() const = 0;
  // The runs among them that went past their line's end, in order.
  virtual const std::vector<RunOverflow>& overflowedRuns() const = 0;
};

}  // namespace vantor::text
