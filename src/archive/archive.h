// Resource archives: the volume format, archive sets with their caches and
// copies, finding the volume names at start-up, and the settings kept in
// the configuration store; the save slots and the save file format.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/archive_set.h"
#include "archive/configuration.h"
#include "archive/discovery.h"
#include "archive/resource_kind.h"
#include "archive/save_store.h"
#include "archive/volume_format.h"
