// Fixed texts the engine shows, as Shift-JIS bytes.
#pragma once

#include "host/host_messages.h"

namespace vantor::core {

using host::kProductText;

// "このﾌﾟﾛｸﾞﾗﾑはこのﾊﾞｰｼﾞｮﾝのOS(Windows)では動作しません": start-up on a system of version 3 or older
inline constexpr const char* kOldSystemMessage = "\x82\xb1\x82\xcc\xcc\xdf\xdb\xb8\xde\xd7\xd1\x82\xcd\x82\xb1\x82\xcc\xca\xde\xb0\xbc\xde\xae\xdd\x82\xccOS(Windows)\x82\xc5\x82\xcd\x93\xae\x8d\xec\x82\xb5\x82\xdc\x82\xb9\x82\xf1";
// "ｼﾅﾘｵﾃﾞｰﾀが見つかりません": scenario page 1 cannot be loaded
inline constexpr const char* kScenarioMissingMessage = "\xbc\xc5\xd8\xb5\xc3\xde\xb0\xc0\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
// "初期化ｴﾗｰ": the scenario set does not open
// "Vantor3.6 は既に起動しています": a second copy whose first could not be reached
inline constexpr const char* kAlreadyRunningMessage =
    "Vantor3.6 \x82\xcd\x8a\xf9\x82\xc9\x8bN\x93\xae\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7";
inline constexpr const char* kInitErrorMessage = "\x8f\x89\x8a\xfa\x89\xbb\xb4\xd7\xb0";
// "スクリーン初期化エラー": the window or screen cannot be created
inline constexpr const char* kScreenInitErrorMessage = "\x83X\x83N\x83\x8a\x81[\x83\x93\x8f\x89\x8a\xfa\x89\xbb\x83G\x83\x89\x81[";

}  // namespace vantor::core
