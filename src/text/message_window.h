// The message window: the text window that shows the scenario's message
// text, handed over by the command reader, and keeps each run as printed
// (converted) for the end state.
#pragma once

#include <string>
#include <vector>

#include "text/message_sink.h"
#include "text/text_window.h"

namespace vantor::text {

class MessageWindow final : public TextWindow, public MessageSink {
 public:
  using TextWindow::TextWindow;

  bool pageIsFull() const override { return pageFull; }
  bool startNewPage() override;
  bool printMessage(const std::string& sjisText) override;
  const std::vector<std::string>& printedRuns() const override { return runs_; }
  const std::vector<RunOverflow>& overflowedRuns() const override { return overflows_; }
  // Forgets the runs printed so far.
  void forgetPrinted() {
    runs_.clear();
    overflows_.clear();
  }

 private:
  std::vector<std::string> runs_;
  std::vector<RunOverflow> overflows_;
};

}  // namespace vantor::text
