/*
 * Checks configFolder against a table of XDG_CONFIG_HOME and HOME values: an absolute XDG value
 * wins, otherwise .config under an absolute HOME serves, and with neither the answer is an empty
 * string.
 */
#include "platform/config_folder.h"

#include <gtest/gtest.h>

namespace vantor::platform {
namespace {

TEST(ConfigFolderTest, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"/xdg", "/home/u", "/xdg/vantor36"},
      {"/xdg/", "/home/u", "/xdg/vantor36"},
      {nullptr, "/home/u", "/home/u/.config/vantor36"},
      {"", "/home/u", "/home/u/.config/vantor36"},
      // A relative XDG_CONFIG_HOME names a different folder from every
      // working directory: it is ignored.
      {"relative", "/home/u", "/home/u/.config/vantor36"},
      {"./cfg", "/home/u/", "/home/u/.config/vantor36"},
      {"/", nullptr, "/vantor36"},
      {"relative", "also-relative", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // A null pointer stands for an unset variable, so it is swapped for "(unset)" before it is
    // streamed.
    EXPECT_EQ(configFolder(c.xdg, c.home), c.folder)
        << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace vantor::platform
