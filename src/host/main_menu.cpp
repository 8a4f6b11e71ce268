/*
 * Builds the whole menu tree afresh from the switches and keeps no state between calls. Two
 * switches choose a label and the third greys an entry, while the command codes stay the same in
 * every state. A changed switch therefore shows only once the caller builds the menu again and
 * displays it. HostWindow::menu() fills MenuSwitches by position, so the order of its fields
 * matters.
 */
#include "host/main_menu.h"

#include "platform/events.h"

namespace vantor::host {
namespace {

using platform::MenuEntry;

// Shift-JIS labels of menu 111.
constexpr const char* kCaptureLabel = "\x89\xe6\x91\x9c\x8e\xe6\x8d\x9e(&G)...";  // 画像取込(&G)...
constexpr const char* kOptionsLabel = "\xb5\xcc\xdf\xbc\xae\xdd(&O)";             // ｵﾌﾟｼｮﾝ(&O)
constexpr const char* kJoypadOffLabel = "JOYPAD[\x96\xb3\x8c\xf8]";               // JOYPAD[無効]
// The L is the second byte (0x4C) of a two-byte character, not a letter of the label.
constexpr const char* kJoypadOnLabel = "JOYPAD[\x97L\x8c\xf8]";                   // JOYPAD[有効]
// Half-width katakana take one byte each and the voicing mark is a byte of its own, so \xce\xde is
// ﾎﾞ.
constexpr const char* kVolumeLabel = "\xce\xde\xd8\xad\xb0\xd1";                  // ﾎﾞﾘｭｰﾑ
constexpr const char* kHelpLabel = "\xcd\xd9\xcc\xdf(&H)";                        // ﾍﾙﾌﾟ(&H)
// ｸｲﾙﾏｰｸ の Web を表示
constexpr const char* kWebLabel = "\xb8\xb2\xd9\xcf\xb0\xb8 \x82\xcc Web \x82\xf0\x95\x5c\x8e\xa6";
// ｸｲﾙﾏｰｸ の ﾎｰﾑﾍﾟｰｼﾞ
constexpr const char* kHomePageLabel = "\xb8\xb2\xd9\xcf\xb0\xb8 \x82\xcc \xce\xb0\xd1\xcd\xdf\xb0\xbc\xde";
constexpr const char* kNoLinkLabel = "(\x82\xc8\x82\xb5)";                              // (なし)
constexpr const char* kAboutLabel = "\xca\xde\xb0\xbc\xde\xae\xdd\x8f\xee\x95\xf1(&A)...";  // ﾊﾞｰｼﾞｮﾝ情報(&A)...
constexpr const char* kTextAdvanceOnLabel = "\x95\xb6\x8e\x9a\x91\x97\x82\xe8[on]";    // 文字送り[on]
constexpr const char* kTextAdvanceOffLabel = "\x95\xb6\x8e\x9a\x91\x97\x82\xe8[off]";  // 文字送り[off]

// The kind keeps MenuEntry's default; only separator() and popup() set another.
MenuEntry item(uint32_t command, const char* label, bool enabled = true) {
  MenuEntry entry;
  entry.command = command;
  entry.label = label;
  entry.enabled = enabled;
  return entry;
}

MenuEntry separator() {
  MenuEntry entry;
  entry.kind = MenuEntry::Kind::Separator;
  return entry;
}

// Takes the entries by value and moves them in, so popups nest without a further copy of the inner
// list.
MenuEntry popup(const char* label, std::vector<MenuEntry> entries) {
  MenuEntry entry;
  entry.kind = MenuEntry::Kind::Popup;
  entry.label = label;
  entry.entries = std::move(entries);
  return entry;
}

}  // namespace

// Both label functions return string literals, so the pointers stay valid for the whole run.
const char* joypadLabel(bool enabled) { return enabled ? kJoypadOnLabel : kJoypadOffLabel; }
const char* textAdvanceLabel(bool on) { return on ? kTextAdvanceOnLabel : kTextAdvanceOffLabel; }

// With joypadEnabled true and the rest at their defaults, the second entry's popup starts with
// JOYPAD[有効], and the last entry reads 文字送り[off].
platform::Menu buildMainMenu(const MenuSwitches& switches) {
  return {
      item(platform::kCaptureCommand, kCaptureLabel),
      popup(kOptionsLabel, {item(platform::kToggleJoypadCommand, joypadLabel(switches.joypadEnabled)),
                            item(platform::kVolumeWindowCommand, kVolumeLabel, switches.mixerPresent)}),
      popup(kHelpLabel, {popup(kWebLabel, {item(platform::kHomePageCommand, kHomePageLabel), separator(),
                                           item(platform::kNoLinkCommand, kNoLinkLabel, false)}),
                         separator(), item(platform::kAboutCommand, kAboutLabel)}),
      item(platform::kToggleTextAdvanceCommand, textAdvanceLabel(switches.textAdvance)),
  };
}

}  // namespace vantor::host
