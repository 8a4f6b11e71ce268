/*
 * Wraps another Dialogs so that dialogs leave a trace on stderr while the inner object shows them
 * and supplies the answers. Requests and answers pass through unchanged; just the printed and
 * recorded copies of Shift-JIS strings go through the codec into UTF-8. Message boxes are also
 * kept in records_, and successful openings of the volume window are counted, while the other
 * dialogs are printed without being recorded.
 */
#include "platform/logged_dialogs.h"

#include <cstdio>

namespace vantor::platform {

const char* boxAnswerName(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::Ok: return "ok";
    case BoxAnswer::Yes: return "yes";
    case BoxAnswer::No: return "no";
    case BoxAnswer::Cancel: return "cancel";
  }
  // Reached only by a value that no case names, which then reads as ok.
  return "ok";
}

BoxAnswer LoggedDialogs::messageBox(const std::string& sjisText, const std::optional<std::string>& sjisCaption,
                                    BoxButtons buttons) {
  return messageBox(sjisText, sjisCaption, buttons, std::string());
}

// The box is printed before the inner call, so its line is out while the box still waits; the
// record is stored afterwards, once it has its answer.
BoxAnswer LoggedDialogs::messageBox(const std::string& sjisText, const std::optional<std::string>& sjisCaption,
                                    BoxButtons buttons, const std::string& detail) {
  BoxRecord record;
  // A missing caption is recorded as an empty string but printed as Error; a caption that is
  // present but empty prints as empty brackets.
  record.caption = sjisCaption ? codec_.toUtf8(*sjisCaption) : std::string();
  record.text = codec_.toUtf8(sjisText);
  record.buttons = buttons;
  record.detail = detail;
  std::fprintf(stderr, "vantor36: [%s] %s\n", sjisCaption ? record.caption.c_str() : "Error", record.text.c_str());
  if (!detail.empty()) std::fprintf(stderr, "vantor36:   %s\n", detail.c_str());
  record.answer = inner_.messageBox(sjisText, sjisCaption, buttons, detail);
  records_.push_back(record);
  return record.answer;
}

InputDialogAnswer LoggedDialogs::inputDialog(const InputDialogRequest& request) {
  static constexpr const char* kKinds[] = {"number", "text", "in-place edit"};
  InputDialogAnswer answer = inner_.inputDialog(request);
  // The kind's numeric value picks the name, so kKinds must keep the order of InputDialogKind; the
  // remainder wraps a 3 back to the first name.
  const char* kind = kKinds[static_cast<int>(request.kind) % 3];
  if (!answer.ok) {
    std::fprintf(stderr, "vantor36: [%s input] cancelled\n", kind);
  } else if (request.kind == InputDialogKind::Number) {
    std::fprintf(stderr, "vantor36: [%s input] %u\n", kind, answer.value);
  } else {
    std::fprintf(stderr, "vantor36: [%s input] %s\n", kind, codec_.toUtf8(answer.text).c_str());
  }
  return answer;
}

FileDialogAnswer LoggedDialogs::fileDialog(const FileDialogRequest& request) {
  FileDialogAnswer answer = inner_.fileDialog(request);
  const char* kind = request.kind == FileDialogKind::Open ? "open file" : "save file";
  const std::string title = codec_.toUtf8(request.title);
  if (answer.ok) std::fprintf(stderr, "vantor36: [%s] %s: %s\n", kind, title.c_str(), codec_.toUtf8(answer.path).c_str());
  else std::fprintf(stderr, "vantor36: [%s] %s: cancelled\n", kind, title.c_str());
  return answer;
}

NetworkDialogAnswer LoggedDialogs::networkDialog(const NetworkDialogRequest& request) {
  NetworkDialogAnswer answer = inner_.networkDialog(request);
  if (!answer.ok) {
    std::fprintf(stderr, "vantor36: [network] cancelled\n");
  } else {
    std::fprintf(stderr, "vantor36: [network] %s %s\n", answer.mode == kNetworkJoin ? "join" : "create",
                 answer.address.c_str());
  }
  return answer;
}

bool LoggedDialogs::openVolumeWindow(VolumeWindowModel& model) {
  const bool opened = inner_.openVolumeWindow(model);
  if (opened) ++volumeWindowOpenings_;
  std::fprintf(stderr, "vantor36: [volume window] %s\n", opened ? "opened" : "not opened");
  return opened;
}

void LoggedDialogs::closeVolumeWindow() {
  // Asked before the inner close, which would leave no way to tell whether a window had been open;
  // a close without one prints nothing.
  if (!inner_.volumeWindowOpen()) return;
  inner_.closeVolumeWindow();
  std::fprintf(stderr, "vantor36: [volume window] closed\n");
}

AboutResult LoggedDialogs::aboutBox(const AboutRequest& request) {
  const AboutResult result = inner_.aboutBox(request);
  std::fprintf(stderr, "vantor36: [about] %s: version %s: %s\n", codec_.toUtf8(request.caption).c_str(),
               codec_.toUtf8(request.version).c_str(), result == AboutResult::Left ? "left" : "closed");
  return result;
}

}  // namespace vantor::platform
