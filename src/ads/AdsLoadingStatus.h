#pragma once
// The load state of one ad format, as the facade publishes it. Banner anchors (AdPosition) are
// the primary network's own.
#include "engine/core/Registry.h"
#include "platform/ads/AdTypes.h"

namespace pb {

enum class AdsLoadingStatus : int { NotLoaded = 0, Loading = 1, Loaded = 2, NoInventory = 3 };

}  // namespace pb
