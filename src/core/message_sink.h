// Where the command reader hands message text. The message window takes
// this role; until it exists, the recording sink keeps each printed run.
#pragma once

#include <string>
#include <vector>

namespace vantor::core {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // The current slot is full: the next text waits for a key first.
  virtual bool pageFull() const = 0;
  // Clears the current slot (presenting it), resets the cursor and clears
  // the page-full flag.
  virtual void startNewPage() = 0;
  // Prints Shift-JIS text at the cursor, presenting what changed.
  virtual void printText(const std::string& sjisText) = 0;
  // Each run printed so far, as drawn (Shift-JIS).
  virtual const std::vector<std::string>& printedRuns() const = 0;
};

class RecordingMessageSink final : public MessageSink {
 public:
  bool pageFull() const override { return false; }
  void startNewPage() override {}
  void printText(const std::string& sjisText) override { runs_.push_back(sjisText); }
  const std::vector<std::string>& printedRuns() const override { return runs_; }

 private:
  std::vector<std::string> runs_;
};

}  // namespace vantor::core
