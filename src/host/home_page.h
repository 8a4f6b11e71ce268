// The home page of the help menu: the address a link file names, and the
// check that only web addresses are handed to the desktop's opener.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantor::host {

// An http:// or https:// address with a host, no blanks or control bytes.
bool isWebAddress(std::string_view address);

// The "URL=" line of an Internet shortcut ("[InternetShortcut]" file),
// when it is a web address.
std::optional<std::string> linkFileAddress(std::string_view contents);

}  // namespace vantor::host
