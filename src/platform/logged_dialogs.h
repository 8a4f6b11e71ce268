// A Dialogs decorator shared by both backends: prints every box on stderr
// and records it for the end state, then lets the backend show it.
#pragma once

#include <vector>

#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/text_codec.h"

namespace vantor::platform {

class LoggedDialogs final : public Dialogs {
 public:
  LoggedDialogs(Dialogs& inner, TextCodec& codec) : inner_(inner), codec_(codec) {}
  BoxAnswer messageBox(const std::string& sjisText, const std::optional<std::string>& sjisCaption,
                       BoxButtons buttons) override;
  // Prints the detail on stderr under the box and records it.
  BoxAnswer messageBox(const std::string& sjisText, const std::optional<std::string>& sjisCaption, BoxButtons buttons,
                       const std::string& detail) override;
  // Prints the dialog and its outcome on stderr; the backend shows it.
  InputDialogAnswer inputDialog(const InputDialogRequest& request) override;
  FileDialogAnswer fileDialog(const FileDialogRequest& request) override;
  NetworkDialogAnswer networkDialog(const NetworkDialogRequest& request) override;
  // Prints that the volume window opened or closed; the backend shows it.
  bool openVolumeWindow(VolumeWindowModel& model) override;
  void closeVolumeWindow() override;
  bool volumeWindowOpen() const override { return inner_.volumeWindowOpen(); }
  AboutResult aboutBox(const AboutRequest& request) override;
  const std::vector<BoxRecord>& records() const { return records_; }
  // How many times the volume window was opened.
  int volumeWindowOpenings() const { return volumeWindowOpenings_; }

 private:
  Dialogs& inner_;
  TextCodec& codec_;
  std::vector<BoxRecord> records_;
  int volumeWindowOpenings_ = 0;
};

}  // namespace vantor::platform
