// Fixed texts of the host window, as Shift-JIS bytes.
#pragma once

namespace vantor::host {

// "Vantor3.6 Ver.3.14": the product-and-version text: window caption and box captions
inline constexpr const char* kProductText = "Vantor3.6 Ver.3.14";
// " を終了しますか？": follows the title in the quit question
inline constexpr const char* kQuitQuestionSuffix = " \x82\xf0\x8fI\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81H";
// "ｽｸﾘｰﾝｻｲｽﾞ不足の為、ﾌﾙｽｸﾘｰﾝﾓｰﾄﾞに変更します": the framed window does not fit the desktop
inline constexpr const char* kScreenTooSmallMessage = "\xbd\xb8\xd8\xb0\xdd\xbb\xb2\xbd\xde\x95s\x91\xab\x82\xcc\x88\xd7\x81" "A\xcc\xd9\xbd\xb8\xd8\xb0\xdd\xd3\xb0\xc4\xde\x82\xc9\x95\xcf\x8dX\x82\xb5\x82\xdc\x82\xb7";

// "画像取込失敗": the screen capture failed
inline constexpr const char* kCaptureFailedMessage = "\x89\xe6\x91\x9c\x8e\xe6\x8d\x9e\x8e\xb8\x94s";
// "QUILL MARK Vantor3.6の ﾊﾞｰｼﾞｮﾝ情報": the About box's caption
inline constexpr const char* kAboutCaption = "QUILL MARK Vantor3.6\x82\xcc \xca\xde\xb0\xbc\xde\xae\xdd\x8f\xee\x95\xf1";
// The About box's lines, its version and buttons ("閉じる": close)
inline constexpr const char* kAboutProductLine = "Scenario Decoder Vantor3.6";
inline constexpr const char* kAboutVersionLine = "Version";
inline constexpr const char* kAboutFurtherLine = "vantor36: a portable player of these scenarios";
inline constexpr const char* kAboutVersion = "3.14";
inline constexpr const char* kAboutHomePageLabel = "HOME PAGE";
inline constexpr const char* kAboutCloseLabel = "\x95\xc2\x82\xb6\x82\xe9";
// String 1: the link file looked up on the search path for the home page
inline constexpr const char* kHomePageLinkFile = "HOMEPAGE.URL";
// String 2: the address opened when the link file cannot be used (none is
// set: the player then reads why on stderr)
inline constexpr const char* kHomePageAddress = "";
// The capture's file names: base, four hexadecimal digits, extension
inline constexpr const char* kCaptureBase = "QUCG";
inline constexpr const char* kCaptureExtension = "BMP";
inline constexpr const char* kCaptureFilter = "*.bmp";

}  // namespace vantor::host
