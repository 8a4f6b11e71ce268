#include "platform/dialogs.h"

namespace vantor::platform {

std::string dottedAddress(const std::array<uint8_t, 4>& address) {
  return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
         std::to_string(address[3]);
}

}  // namespace vantor::platform
