// Where `registry.reg` lives when `--config-dir` does not say: the XDG base
// directory rules, computed here and nowhere else.
#pragma once

#include <string>

namespace vantor::platform {

// $XDG_CONFIG_HOME/vantor36 when XDG_CONFIG_HOME is an absolute path, else
// $HOME/.config/vantor36 when HOME is one; "" when neither is. A relative
// value (or an empty one) is ignored, as the XDG rules ask: it would name a
// different folder from every working directory. Null means unset.
std::string configFolder(const char* xdgConfigHome, const char* home);

// configFolder() of this process's environment.
std::string defaultConfigFolder();

}  // namespace vantor::platform
