#include "ads/AdmobEvents.h"

#include <array>

namespace pb {

namespace {

// "Admob_" + format + "_" + word + "_" + tier letter + "_Ecpm". A group is three values in the
// order High, Medium, Low, `stride` apart (the rewarded interstitial's shown events interleave).
struct NameGroup {
    int first;
    int stride;
    const char* format;
    const char* word;
};

constexpr std::array<NameGroup, 29> kGroups{{
    {2, 1, "iAd", "LoadRequest"},   {5, 1, "iAd", "ShowCall"},     {8, 1, "iAd", "WillDisplay"},
    {11, 1, "iAd", "Displayed"},    {14, 1, "iAd", "NoInventery"}, {17, 1, "iAd", "Closed"},
    {20, 1, "iAd", "Loaded"},       {23, 1, "AB", "LoadRequest"},  {26, 1, "AB", "ShowCall"},
    {29, 1, "AB", "Loaded"},        {32, 1, "AB", "Displayed"},    {35, 1, "AB", "NoInventory"},
    {38, 1, "MB", "LoadRequest"},   {41, 1, "MB", "ShowCall"},     {44, 1, "MB", "Loaded"},
    {47, 1, "MB", "Displayed"},     {50, 1, "MB", "NoInventory"},  {53, 1, "rAd", "LoadRequest"},
    {56, 1, "rAd", "ShowCall"},     {59, 1, "rAd", "WillDisplay"}, {62, 1, "rAd", "Displayed"},
    {65, 1, "rAd", "NoInventery"},  {68, 1, "rAd", "Closed"},      {71, 1, "rAd", "Loaded"},
    {77, 1, "riAd", "LoadRequest"}, {80, 1, "riAd", "ShowCall"},   {83, 1, "riAd", "NoInventery"},
    {86, 3, "riAd", "Displayed"},   {87, 3, "riAd", "Closed"},
}};

constexpr std::array<char, 3> kTierLetters{'H', 'M', 'L'};

}  // namespace

std::optional<std::string> admobEventName(int value) {
    if (value == static_cast<int>(AdmobEvents::Initializing)) return "AdmobInitializing";
    if (value == static_cast<int>(AdmobEvents::Initialized)) return "AdmobInitialized";
    for (const NameGroup& g : kGroups) {
        for (int tier = 0; tier < 3; ++tier) {
            if (value != g.first + tier * g.stride) continue;
            return std::string("Admob_") + g.format + "_" + g.word + "_" + kTierLetters[tier] + "_Ecpm";
        }
    }
    return std::nullopt;  // the six reward values (74-76, 88, 91, 94) and anything out of range
}

}  // namespace pb
