// The network dialog's state: the choice and address it returns, and the
// join address it keeps.
#include <gtest/gtest.h>

#include "net/network_dialog.h"

namespace vantor::net {
namespace {

// Records the requests and hands back a fixed answer, so a test can check both what the dialog
// state puts into a request and what it takes from the answer.
class AnsweringDialogs final : public platform::Dialogs {
 public:
  platform::BoxAnswer messageBox(const std::string&, const std::optional<std::string>&,
                                 platform::BoxButtons) override {
    return platform::BoxAnswer::Ok;
  }
  platform::NetworkDialogAnswer networkDialog(const platform::NetworkDialogRequest& request) override {
    requests.push_back(request);
    return answer;
  }
  platform::NetworkDialogAnswer answer;
  std::vector<platform::NetworkDialogRequest> requests;
};

TEST(NetworkDialogTest, KeepsTheChoiceAndTheJoinAddressBetweenUses) {
  AnsweringDialogs dialogs;
  NetworkDialog dialog(dialogs);
  dialog.setJoinAddress({10, 1, 2, 3});
  dialogs.answer.ok = true;
  dialogs.answer.mode = platform::kNetworkJoin;
  dialogs.answer.address = "192.168.0.7";
  dialogs.answer.join = std::array<uint8_t, 4>{192, 168, 0, 7};
  auto choice = dialog.ask({172, 16, 0, 1});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->mode, platform::kNetworkJoin);
  EXPECT_EQ(choice->address, "192.168.0.7");
  // The request was stored before the answer came back, so it shows the state from before the
  // first use: the create mode and the address given to setJoinAddress.
  EXPECT_EQ(dialogs.requests[0].mode, platform::kNetworkCreate) << "create is the first choice";
  EXPECT_EQ(dialogs.requests[0].join, (std::array<uint8_t, 4>{10, 1, 2, 3}));
  EXPECT_EQ(dialog.joinAddress(), (std::array<uint8_t, 4>{192, 168, 0, 7}));

  // Cancelled: no choice, but what was typed while joining is kept.
  dialogs.answer = {};
  // Only the join bytes are set again after the reset, so the expectations below can tell which
  // parts of an unaccepted answer are kept.
  dialogs.answer.join = std::array<uint8_t, 4>{1, 2, 3, 4};
  EXPECT_FALSE(dialog.ask({172, 16, 0, 1}));
  EXPECT_EQ(dialogs.requests[1].mode, platform::kNetworkJoin);
  EXPECT_EQ(dialog.joinAddress(), (std::array<uint8_t, 4>{1, 2, 3, 4}));
  // The text still comes from the accepted answer: unlike the join bytes, the text of a cancelled
  // one is not taken over.
  EXPECT_EQ(dialog.addressText(), "192.168.0.7");
}

// The answer has 19 characters; the first 16 end just after the fourth dot.
TEST(NetworkDialogTest, AddressTextIsCutTo16Bytes) {
  AnsweringDialogs dialogs;
  NetworkDialog dialog(dialogs);
  dialogs.answer.ok = true;
  dialogs.answer.address = "123.123.123.123.123";
  auto choice = dialog.ask({});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->address, "123.123.123.123.");
}

}  // namespace
}  // namespace vantor::net
