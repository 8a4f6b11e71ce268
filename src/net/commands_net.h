// The network family 'K': the channel dialog, player numbers and presence,
// and data blocks of scenario variables sent to and taken from the others.
#pragma once

#include "net/network.h"
#include "script/command_table.h"
#include "script/scenario_reader.h"

namespace vantor::net {

struct NetContext {
  script::ScenarioReader& reader;  // operands and the variables blocks are copied from and to
  Network& network;
};

script::FamilyRows<NetContext> netRows();

}  // namespace vantor::net
