#include "platform/ads/AdTypes.h"

#include "engine/core/Registry.h"

namespace pb {

// Scene files, scripts and buttons name an anchor as written here.
PB_ENUM(AdPosition, {{"Top", AdPosition::Top},
                     {"Bottom", AdPosition::Bottom},
                     {"TopLeft", AdPosition::TopLeft},
                     {"TopRight", AdPosition::TopRight},
                     {"BottomLeft", AdPosition::BottomLeft},
                     {"BottomRight", AdPosition::BottomRight},
                     {"Center", AdPosition::Center}});

const char* adPositionName(AdPosition p) {
    const std::string* name = enumInfo<AdPosition>().nameOf(static_cast<int32_t>(p));
    return name ? name->c_str() : "Top";
}

}  // namespace pb
