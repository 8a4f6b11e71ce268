// The network dialog: a modal over the game image with the choice between
// creating a channel and joining one, and the address field.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/sdl/dialog_style.h"
#include "platform/sdl/dialogs.h"

namespace vantor::platform {
namespace {

constexpr const char* kNetworkTitle = "Network - Vantor3.5###vantor-network";
// 新しいチャンネルを作成
constexpr const char* kCreateLabel =
    "\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84\xE3\x83\x81\xE3\x83\xA3\xE3\x83\xB3\xE3\x83\x8D\xE3\x83\xAB\xE3\x82\x92"
    "\xE4\xBD\x9C\xE6\x88\x90";
// 既存のチャンネルに接続
constexpr const char* kJoinLabel =
    "\xE6\x97\xA2\xE5\xAD\x98\xE3\x81\xAE\xE3\x83\x81\xE3\x83\xA3\xE3\x83\xB3\xE3\x83\x8D\xE3\x83\xAB\xE3\x81\xAB"
    "\xE6\x8E\xA5\xE7\xB6\x9A";
// IPｱﾄﾞﾚｽ(0.0.0.0の形式で入力)
constexpr const char* kAddressLabel =
    "IP\xEF\xBD\xB1\xEF\xBE\x84\xEF\xBE\x9E\xEF\xBE\x9A\xEF\xBD\xBD(0.0.0.0\xE3\x81\xAE\xE5\xBD\xA2\xE5\xBC\x8F"
    "\xE3\x81\xA7\xE5\x85\xA5\xE5\x8A\x9B)";
constexpr const char* kCreateButton = "\xE4\xBD\x9C\xE6\x88\x90";  // 作成
constexpr const char* kJoinButton = "\xE6\x8E\xA5\xE7\xB6\x9A";    // 接続
// The address text holds up to 16 bytes.
constexpr size_t kAddressBytes = 16;

// Digits and dots only: an IPv4 address in dotted form.
int addressCharacter(ImGuiInputTextCallbackData* data) {
  const ImWchar c = data->EventChar;
  return (c >= '0' && c <= '9') || c == '.' ? 0 : 1;
}

}  // namespace

struct SdlDialogs::NetworkEntry {
  const NetworkDialogRequest* request = nullptr;
  int mode = kNetworkCreate;
  std::array<uint8_t, 4> join{};
  std::array<char, kAddressBytes + 1> field{};
  // The field's identity: new whenever its text is replaced (an active
  // ImGui field keeps a copy of its own), also from one dialog to the next.
  std::string fieldId;
  int* serial = nullptr;
  bool focusField = false;
  bool focusButton = false;
  ModalState modal;
  NetworkDialogAnswer answer;

  void show(const std::string& text) {
    field.fill('\0');
    std::strncpy(field.data(), text.c_str(), kAddressBytes);
  }
  // Join: the field shows the stored join address and takes the focus;
  // create: it shows this machine's address, read-only, and the button has it.
  void setMode(int chosen) {
    mode = chosen;
    show(dottedAddress(mode == kNetworkJoin ? join : request->local));
    fieldId = "##address" + std::to_string(++*serial);
    focusField = mode == kNetworkJoin;
    focusButton = !focusField;
  }
  void finish(bool ok) {
    answer.ok = ok;
    answer.mode = mode;
    if (ok) answer.address = field.data();
    modal.done = true;
  }
};

NetworkDialogAnswer SdlDialogs::networkDialog(const NetworkDialogRequest& request) {
  if (!window_.shown()) return {};
  for (const char* label : {kNetworkTitle, kCreateLabel, kJoinLabel, kAddressLabel, kCreateButton, kJoinButton}) {
    needGlyphs(label);
  }
  if (!ensureContext()) return {};
  NetworkEntry entry;
  entry.request = &request;
  entry.join = request.join;
  entry.serial = &networkFieldSerial_;
  entry.setMode(request.mode == kNetworkJoin ? kNetworkJoin : kNetworkCreate);
  runInputModal(entry.modal, [&] {
    drawOverGame(true, [&] {
      beginCentredModal(kNetworkTitle);
      if (ImGui::BeginPopupModal(kNetworkTitle, nullptr, kModalFlags)) {
        // Outlined: the light style leaves an empty radio button and the
        // field white on white.
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, std::max(1.0f, scale_));
        drawNetworkContents(entry);
        ImGui::PopStyleVar();
        ImGui::EndPopup();
      }
    });
  });
  if (!entry.answer.ok) entry.answer.mode = entry.mode;
  return entry.answer;
}

void SdlDialogs::drawNetworkContents(NetworkEntry& entry) {
  if (ImGui::RadioButton(kCreateLabel, entry.mode == kNetworkCreate) && entry.mode != kNetworkCreate) {
    entry.setMode(kNetworkCreate);
  }
  if (ImGui::RadioButton(kJoinLabel, entry.mode == kNetworkJoin) && entry.mode != kNetworkJoin) {
    entry.setMode(kNetworkJoin);
  }
  ImGui::Spacing();
  ImGui::TextUnformatted(kAddressLabel);
  if (entry.focusField) {
    ImGui::SetKeyboardFocusHere();
    entry.focusField = false;
  }
  ImGui::SetNextItemWidth(kFieldWidth);
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_AutoSelectAll |
                              ImGuiInputTextFlags_EnterReturnsTrue;
  if (entry.mode == kNetworkCreate) flags |= ImGuiInputTextFlags_ReadOnly;
  const bool enter = ImGui::InputText(entry.fieldId.c_str(), entry.field.data(), entry.field.size(), flags, addressCharacter);
  if (entry.mode == kNetworkJoin && ImGui::IsItemEdited()) {
    entry.join = parseJoinAddress(entry.field.data());
    entry.answer.join = entry.join;
  }
  ImGui::Spacing();
  if (entry.focusButton) {
    ImGui::SetKeyboardFocusHere();
    entry.focusButton = false;
  }
  const char* okLabel = entry.mode == kNetworkJoin ? kJoinButton : kCreateButton;
  const std::string okId = std::string(okLabel) + "###ok";
  // Enter is the default button's wherever the focus is.
  const bool ok = ImGui::Button(okId.c_str(), ImVec2(kButtonWidth * scale_, 0.0f)) || enter || entry.modal.enter;
  entry.modal.enter = false;
  ImGui::SameLine();
  if (ImGui::Button(kCancelLabel, ImVec2(kButtonWidth * scale_, 0.0f))) {
    entry.finish(false);
    return;
  }
  if (ok) entry.finish(true);
}

}  // namespace vantor::platform
