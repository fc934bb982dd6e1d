#pragma once
// The ads-removed setting, saved under "RemoveAds": 0 (or absent) means ads are enabled.
#include <string_view>

namespace pb {

class Engine;

class PreferenceManager {
public:
    static constexpr std::string_view RemoveAds = "RemoveAds";
    static bool GetAdsStatus(Engine& engine);
    static void SetAdsStatus(Engine& engine, int value);
};

}  // namespace pb
