/*
 * Loads and saves the engine's settings through a store it only refers to, keeping no copy, so
 * each read goes back to the store. Every method opens its key before touching a value. When a
 * read fails, the caller gets nullopt, zeros or a built-in name, and the two void writers simply
 * return.
 */
#include "archive/configuration.h"

#include <algorithm>

namespace vantor::archive {
namespace {

constexpr uint32_t kHighestRouting = 2;

// The kinds in the order their names are read.
constexpr ResourceKind kReadOrder[] = {ResourceKind::Picture, ResourceKind::Midi, ResourceKind::Scenario,
                                       ResourceKind::Wave,    ResourceKind::Save, ResourceKind::Data};

}  // namespace

std::optional<bool> Configuration::readFullScreenFlag() {
  if (!store_.openKey(kEngineKey, nullptr)) return std::nullopt;
  const auto value = store_.readNumber(kEngineKey, kFullScreenValue);
  if (!value) return std::nullopt;
  return *value == 1;
}

bool Configuration::writeFullScreenFlag(bool fullScreen) {
  // The && keeps the write from being tried on a key that did not open, so true means both steps
  // succeeded.
  return store_.openKey(kEngineKey, nullptr) && store_.writeNumber(kEngineKey, kFullScreenValue, fullScreen ? 1 : 0);
}

void Configuration::readVolumeNames(const std::string& keyName, VolumeNames& names) {
  const std::string key = kGameKeyParent + keyName;
  for (ResourceKind kind : kReadOrder) {
    const KindInfo& info = kindInfo(kind);
    VolumeNameTable& table = names[static_cast<size_t>(kind)];
    // Volumes count from 1, so entry 0 of each table keeps what the caller had there.
    for (int volume = 1; volume <= kVolumeCount; ++volume) {
      std::optional<std::string> value;
      // The open is repeated for each name, so a failure costs that name alone, which then gets
      // its default.
      if (store_.openKey(key, nullptr)) {
        value = store_.readString(key, std::string(info.configName) + volumeLetter(volume));
      }
      // A string that does not fit the buffer cannot be read; text after a
      // NUL is not part of the name.
      if (value && value->size() >= kVolumeNameBuffer) value.reset();
      // Without a NUL, find gives npos and the full size wins; "AB\0CD" shrinks from 5 bytes to 2.
      if (value) value->resize(std::min(value->size(), value->find('\0')));
      if (value && !value->empty()) {
        table[volume] = *value;
      } else {
        table[volume] = std::string(1, volumeLetter(volume)) + std::string(info.kindWord) + std::string(info.extension);
      }
    }
  }
}

std::array<uint32_t, 3> Configuration::readMixerRouting() {
  std::array<uint32_t, 3> routing{0, 0, 0};
  if (!store_.openKey(kMixerKey, nullptr)) return routing;
  for (size_t i = 0; i < routing.size(); ++i) {
    const auto value = store_.readNumber(kMixerKey, kMixerValues[i]);
    // Each entry is judged alone: stored values 1, 7, 2 give {1, 0, 2}.
    if (value && *value <= kHighestRouting) routing[i] = *value;
  }
  return routing;
}

void Configuration::writeMixerRouting(const std::array<uint32_t, 3>& routing) {
  if (!store_.openKey(kMixerKey, nullptr)) return;
  // Results are ignored, so one failed write does not hold back the rest.
  for (size_t i = 0; i < routing.size(); ++i) store_.writeNumber(kMixerKey, kMixerValues[i], routing[i]);
}

std::optional<std::array<uint8_t, 4>> Configuration::readNetworkAddress() {
  bool existed = false;
  if (!store_.openKey(kNetworkKey, &existed) || !existed) return std::nullopt;
  const auto bytes = store_.readBytes(kNetworkKey, kNetworkAddressValue);
  // A longer value does not fit the 4-byte buffer; a shorter one fills its start.
  if (!bytes || bytes->size() > 4) return std::nullopt;
  // Stored bytes 10, 1 give {10, 1, 0, 0}; an empty value gives four zeros, not nullopt.
  std::array<uint8_t, 4> address{0, 0, 0, 0};
  std::copy(bytes->begin(), bytes->end(), address.begin());
  return address;
}

void Configuration::writeNetworkAddress(const std::array<uint8_t, 4>& address) {
  if (!store_.openKey(kNetworkKey, nullptr)) return;
  store_.writeBytes(kNetworkKey, kNetworkAddressValue, std::vector<uint8_t>(address.begin(), address.end()));
}

}  // namespace vantor::archive
