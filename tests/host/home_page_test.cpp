// Only web addresses reach the desktop's opener: the link file's URL line
// and the check of an address.
#include "host/home_page.h"

#include <gtest/gtest.h>

namespace vantor::host {
namespace {

// Checks which addresses count as web addresses and how one is taken from a link file's text. The
// scheme may be in either case, but a host must follow it, and a blank or line break rules the
// address out.
TEST(HomePageTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
  struct Case {
    const char* address;
    bool web;
  };
  for (Case c : {Case{"https://example.org/", true}, Case{"HTTP://example.org", true}, Case{"http://a", true},
                 Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}, Case{"https://", false},
                 Case{"https:///path", false}, Case{"--help", false}, Case{"http://a b", false},
                 Case{"http://a\nb", false}, Case{"example.org", false}, Case{"", false}}) {
    EXPECT_EQ(isWebAddress(c.address), c.web) << c.address;
  }
}

TEST(HomePageTest, TheLinkFileGivesItsUrlLineWhenItIsAWebAddress) {
  EXPECT_EQ(linkFileAddress("[InternetShortcut]\r\nURL=https://example.org/game/\r\n").value_or(""),
            "https://example.org/game/");
  // BASEURL is another key and must not match. The key is found in lower case too, and the blanks
  // around the equals sign are dropped.
  EXPECT_EQ(linkFileAddress("[DEFAULT]\nBASEURL=x\n[InternetShortcut]\nurl = http://example.org\n").value_or(""),
            "http://example.org");
  // A URL line alone is not enough: its address must pass the web check.
  EXPECT_FALSE(linkFileAddress("[InternetShortcut]\nURL=file:///bin/sh\n").has_value());
  EXPECT_FALSE(linkFileAddress("no address here").has_value());
}

}  // namespace
}  // namespace vantor::host
