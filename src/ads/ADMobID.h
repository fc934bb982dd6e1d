/*
 * Groups every ad identifier of one configuration as plain strings and describes them to the
 * engine's reflection, so that a whole set can be filled by name and copied as one value. The
 * manager holds several sets and copies one into its working set in awake; later code reads only
 * that copy for the secondary network's start-up, its placement checks and the creation of ad
 * objects. A TierSlots table can point at the per-tier strings, so a tier finds its unit by index.
 */
#pragma once
// One set of ad identifiers: the secondary network's game and placements, then the primary
// network's application and its unit per format and tier. Configuration fills it.
#include "engine/core/Registry.h"

#include <string>

namespace pb {

struct ADMobID {
    PB_STRUCT(ADMobID)
    std::string ZorvexId;
    // The manager compares this with the placement name the secondary network reports, by exact
    // string equality, so a difference in case alone makes a callback match nothing.
    std::string Zorvex_Interstitial_ID;
    std::string Zorvex_RewardedVideo;
    std::string AdmobAPPID;
    // CreateAdsObjects makes one interstitial from each of these, so they must be filled before
    // the primary network reports ready.
    std::string Intersitial_High_Ecpm, Intersitial_Medium_Ecpm, Intersitial_Low_Ecpm;
    std::string Anchored_adaptive_banners_High_Ecpm, Anchored_adaptive_banners_Medium_Ecpm,
        Anchored_adaptive_banners_Low_Ecpm;
    std::string MediumBanner_High_Ecpm, MediumBanner_Medium_Ecpm, MediumBanner_low_Ecpm;
    std::string RewardedVideo_High_Ecpm, RewardedVideo_Medium_Ecpm, RewardedVideo_Low_Ecpm;
    std::string RewardedInt_High_Ecpm, RewardedInt_Medium_Ecpm, RewardedInt_Low_Ecpm;

    // Each text here is the name the data uses, independent of the C++ member beside it: renaming
    // a member leaves the data valid, while changing a text cuts off data stored under the old
    // one.
    static void reflect(StructBuilder<ADMobID>& s) {
        s.member("ZorvexId", &ADMobID::ZorvexId)
            .member("Zorvex_Interstitial_ID", &ADMobID::Zorvex_Interstitial_ID)
            .member("Zorvex_RewardedVideo", &ADMobID::Zorvex_RewardedVideo)
            .member("AdmobAPPID", &ADMobID::AdmobAPPID)
            .member("Intersitial_High_Ecpm", &ADMobID::Intersitial_High_Ecpm)
            .member("Intersitial_Medium_Ecpm", &ADMobID::Intersitial_Medium_Ecpm)
            .member("Intersitial_Low_Ecpm", &ADMobID::Intersitial_Low_Ecpm)
            .member("Anchored_adaptive_banners_High_Ecpm", &ADMobID::Anchored_adaptive_banners_High_Ecpm)
            .member("Anchored_adaptive_banners_Medium_Ecpm", &ADMobID::Anchored_adaptive_banners_Medium_Ecpm)
            .member("Anchored_adaptive_banners_Low_Ecpm", &ADMobID::Anchored_adaptive_banners_Low_Ecpm)
            .member("MediumBanner_High_Ecpm", &ADMobID::MediumBanner_High_Ecpm)
            .member("MediumBanner_Medium_Ecpm", &ADMobID::MediumBanner_Medium_Ecpm)
            .member("MediumBanner_low_Ecpm", &ADMobID::MediumBanner_low_Ecpm)
            .member("RewardedVideo_High_Ecpm", &ADMobID::RewardedVideo_High_Ecpm)
            .member("RewardedVideo_Medium_Ecpm", &ADMobID::RewardedVideo_Medium_Ecpm)
            .member("RewardedVideo_Low_Ecpm", &ADMobID::RewardedVideo_Low_Ecpm)
            .member("RewardedInt_High_Ecpm", &ADMobID::RewardedInt_High_Ecpm)
            .member("RewardedInt_Medium_Ecpm", &ADMobID::RewardedInt_Medium_Ecpm)
            .member("RewardedInt_Low_Ecpm", &ADMobID::RewardedInt_Low_Ecpm);
    }
};

}  // namespace pb
