// Fixed texts of the host window, as Shift-JIS bytes.
#pragma once

namespace vantor::host {

// "Vantor3.6 Ver.3.14": the product-and-version text: window caption and box captions
inline constexpr const char* kProductText = "Vantor3.6 Ver.3.14";
// " を終了しますか？": follows the title in the quit question
inline constexpr const char* kQuitQuestionSuffix = " \x82\xf0\x8fI\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81H";
// "ｽｸﾘｰﾝｻｲｽﾞ不足の為、ﾌﾙｽｸﾘｰﾝﾓｰﾄﾞに変更します": the framed window does not fit the desktop
inline constexpr const char* kScreenTooSmallMessage = "\xbd\xb8\xd8\xb0\xdd\xbb\xb2\xbd\xde\x95s\x91\xab\x82\xcc\x88\xd7\x81" "A\xcc\xd9\xbd\xb8\xd8\xb0\xdd\xd3\xb0\xc4\xde\x82\xc9\x95\xcf\x8dX\x82\xb5\x82\xdc\x82\xb7";

}  // namespace vantor::host
