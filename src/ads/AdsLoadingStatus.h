#pragma once
// The load state of one ad format, as the facade publishes it.
#include "engine/core/Registry.h"

namespace pb {

enum class AdsLoadingStatus : int { NotLoaded = 0, Loading = 1, Loaded = 2, NoInventory = 3 };

// One of the primary network's screen anchors for a banner.
enum class AdPosition : int { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

}  // namespace pb
