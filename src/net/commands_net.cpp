#include "net/commands_net.h"

#include <array>
#include <vector>

#include "script/variable_run.h"

namespace vantor::net {
namespace {

// A variable of the 'K' forms: a reference and one byte after it, skipped.
bool readVariable(NetContext& c, script::VariableAddress& v) {
  if (!c.reader.readVariable(true, v)) return false;
  c.reader.readByte();
  return !c.reader.overrun();
}

bool store(NetContext& c, const script::VariableAddress& v, uint32_t value) {
  c.reader.variables().set(v, static_cast<uint16_t>(value));
  return true;
}

// KI: the network dialog, then joining or creating as the player chose.
bool initiate(NetContext& c) {
  script::VariableAddress v;
  if (!readVariable(c, v)) return false;
  const uint16_t port = c.reader.evaluate();
  const uint16_t max = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  const auto choice = c.network.dialog().ask(c.network.localAddress());
  if (!choice) return store(c, v, 0);
  if (choice->mode == platform::kNetworkJoin) return store(c, v, c.network.client().start(choice->address, port, max) ? 2 : 0);
  return store(c, v, c.network.createChannel(port, max) ? 1 : 0);
}

bool drop(NetContext& c) {
  const uint16_t number = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  c.network.server().dropPlayer(number);
  return true;
}

bool ownNumber(NetContext& c) {
  script::VariableAddress v;
  if (!readVariable(c, v)) return false;
  return store(c, v, c.network.client().ownNumber());
}

bool blockWaiting(NetContext& c) {
  script::VariableAddress v;
  if (!readVariable(c, v)) return false;
  return store(c, v, c.network.client().hasData() ? 1 : 0);
}

bool present(NetContext& c) {
  script::VariableAddress v;
  if (!readVariable(c, v)) return false;
  const uint16_t number = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  const NetClient& client = c.network.client();
  return store(c, v, number > 0 && number <= client.maxPlayers() && client.present(number) ? 1 : 0);
}

// KR: half of the waiting block's bytes go into the variables from v on,
// two bytes a variable (low byte first), cut at the end of v's page.
bool receive(NetContext& c) {
  script::VariableAddress v;
  if (!readVariable(c, v)) return false;
  const auto block = c.network.client().takeData();
  if (!block) return true;
  const size_t bytes = block->size() / 2;
  script::VariableRun run(c.reader.variables(), v, static_cast<uint32_t>((bytes + 1) / 2));
  for (uint32_t k = 0; k < run.size(); ++k) {
    const size_t low = 2 * static_cast<size_t>(k);
    uint16_t value = (*block)[low];
    // An odd count leaves the high byte of the last variable as it was.
    value |= low + 1 < bytes ? static_cast<uint16_t>((*block)[low + 1] << 8) : (run.get(k) & 0xFF00);
    run.set(k, value);
  }
  return true;
}

// KW: the n variables from v on (cut at the end of v's page) as one block.
bool send(NetContext& c) {
  script::VariableAddress v;
  if (!readVariable(c, v)) return false;
  const uint16_t count = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  script::VariableRun run(c.reader.variables(), v, count);
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * static_cast<size_t>(run.size()));
  for (uint32_t k = 0; k < run.size(); ++k) {
    bytes.push_back(static_cast<uint8_t>(run.get(k)));
    bytes.push_back(static_cast<uint8_t>(run.get(k) >> 8));
  }
  c.network.client().sendData(bytes.data(), bytes.size());
  return true;
}

bool nothing(NetContext&) { return true; }

using R = script::Rows<NetContext>;

// Every byte after 'K' is a form: the seven below, and all others do nothing.
constexpr std::array<script::CommandForm, 256> buildRows() {
  std::array<script::CommandForm, 256> rows{};
  for (int sub = 0; sub < 256; ++sub) rows[sub] = R::form<&nothing>('K', sub, "", "nothing");
  rows['I'] = R::form<&initiate>('K', 'I', "Vee", "network dialog for a channel on port p of m players: v = 1 created, 2 joining, 0 cancelled or failed");
  rows['K'] = R::form<&drop>('K', 'K', "e", "end player n's connection to this engine's server (0: stop listening)");
  rows['N'] = R::form<&ownNumber>('K', 'N', "V", "v = this engine's player number");
  rows['P'] = R::form<&blockWaiting>('K', 'P', "V", "v = 1 when a data block waits, else 0");
  rows['Q'] = R::form<&present>('K', 'Q', "Ve", "v = 1 when player n (1 to the maximum) is present, else 0");
  rows['R'] = R::form<&receive>('K', 'R', "V", "the waiting block's first half of its bytes into the variables from v (cut at the page end)");
  rows['W'] = R::form<&send>('K', 'W', "Ve", "send the n variables from v (cut at the page end) to the other players");
  return rows;
}

constexpr std::array<script::CommandForm, 256> kRows = buildRows();

}  // namespace

script::FamilyRows<NetContext> netRows() { return {kRows}; }

}  // namespace vantor::net
