#pragma once
// Plain values both ad networks and the game's ad code share.
#include <map>
#include <string>

namespace pb {

// One of the primary network's screen anchors for a banner.
enum class AdPosition : int { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* adPositionName(AdPosition p);

// A load request: no targeting and no extras.
struct AdRequest {};

struct AdError {
    std::string message;
};

enum class AdapterState { NotReady, Ready };
// Adapter class name -> its state, as the primary network reports it once initialised.
using AdapterStatusMap = std::map<std::string, AdapterState>;

enum class BannerSize { AnchoredAdaptive, MediumRectangle };

}  // namespace pb
