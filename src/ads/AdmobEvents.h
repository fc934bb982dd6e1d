/*
 * Defines the numbers behind ad events and declares the lookup that turns a number into its
 * analytics name. Most values come in runs of three, High then Medium then Low, and the lookup
 * finds the tier from the distance to the run's first value. The order of the enumerators is
 * therefore tied to the name table in the source file.
 */
#pragma once
// Every step of the ad waterfalls that the event log reports, numbered 0 to 94.
#include <optional>
#include <string>

namespace pb {

// Position alone gives an enumerator its value, so inserting, removing or moving one shifts those
// after it onto another event's name in kGroups. Spelling here doesn't reach analytics:
// Interstilial_Displayed_Medium_Ecpm is 12, which is 11 + 1, and is sent as
// Admob_iAd_Displayed_M_Ecpm.
enum class AdmobEvents : int {
    Initializing, Initialized,
    LoadInterstitial_High_Ecpm, LoadInterstitial_Medium_Ecpm, LoadIntersitiatial_Low_Ecpm,
    ShowInterstitial_High_Ecpm, ShowInterstitial_Medium_Ecpm, ShowIntersititial_Low_Ecpm,
    Interstitial_WillDisplay_High_Ecpm, Interstitial_WillDisplay_Medium_Ecpm, Interstitial_WillDisplay_Low_Ecpm,
    Interstitial_Displayed_High_Ecpm, Interstilial_Displayed_Medium_Ecpm, Interstital_Displayed_Low_Ecpm,
    Interstitial_NoInventory_High_Ecpm, Interstilial_NoInventory_Medium_Ecpm, Interstitial_NoInventory_Low_Ecpm,
    Interstitial_Closed_High_Ecpm, Interstitial_Closed_Medium_Ecpm, Interstitial_Closed_Low_Ecpm,
    Interstitial_Loaded_High_Ecpm, Interstitial_Loaded_Medium_Ecpm, Interstitial_Loaded_Low_Ecpm,

    // Small banners take 23 to 37. Loaded is the third step here but the last one for
    // interstitials, so a step's offset in one format can't be reused in another.
    SmallBanner_Load_HighEcpm, SmallBanner_Load_MediumEcpm, SmallBanner_Load_LowEcpm,
    SmallBanner_Show_HighEcpm, SmallBanner_Show_MediumEcpm, SmallBanner_Show_LowEcpm,
    SmallBanner_Loaded_HighEcpm, SmallBannner_Loaded_MediumEcpm, SmallBanner_Loaded_LowEcpm,
    SmallBanner_Displayed_HighEcpm, SmallBanner_Displayed_MediumEcpm, SmallBanner_Displayed_LowEcpm,
    SmallBanner_NoInventory_HighEcpm, SmallBanner_NoInventory_MediumEcpm, SmallBanner_NoInventory_LowEcpm,

    MediumBanner_Load_HighEcpm, MediumBanner_Load_MediumEcpm, MediumBanner_Load_LowEcpm,
    MediumBanner_Show_HighEcpm, MediumBanner_Show_MediumEcpm, MediumBanner_Show_LowEcpm,
    MediumBanner_Loaded_HighEcpm, MediumBanner_Loaded_MediumEcpm, MediumBanner_Loaded_LowEcpm,
    MediumBanner_Displayed_HighEcpm, MediumBanner_Displayed_MediumEcpm, MediumBanner_Displayed_LowEcpm,
    MediumBanner_NoInventory_HighEcpm, MediumBanner_NoInventory_MediumEcpm, MediumBanner_NoInventory_LowEcpm,

    LoadRewardedVideo_High_Ecpm, LoadRewardedVideo_Medium_Ecpm, LoadRewardedVideo_Low_Ecpm,
    ShowRewardedVideo_High_Ecpm, ShowRewardedVideo_Medium_Ecpm, ShowRewardedVideo_Low_Ecpm,
    RewardedVideo_WillDisplay_High_Ecpm, RewardedVideo_WillDisplay_Medium_Ecpm, RewardedVideo_WillDisplay_Low_Ecpm,
    RewardedVideo_Displayed_High_Ecpm, RewardedVideo_Displayed_Medium_Ecpm, RewardedVideo_Displayed_Low_Ecpm,
    RewardedVideo_NoInventory_High_Ecpm, RewardedVideo_NoInventory_Medium_Ecpm, RewardedVideo_NoInventory_Low_Ecpm,
    RewardedVideo_Closed_High_Ecpm, RewardedVideo_Closed_Medium_Ecpm, RewardedVideo_Closed_Low_Ecpm,
    RewardedVideo_Loaded_High_Ecpm, RewardedVideo_Loaded_Medium_Ecpm, RewardedVideo_Loaded_Low_Ecpm,
    // These are 74 to 76, which the table leaves out, so LogSender sends nothing for them.
    RewardedAdReward_H_ECPM, RewardedAdReward_M_ECPM, RewardedAdReward_L_ECPM,

    LoadRewardedInterstitialAd_H_ECPM, LoadRewardedInterstitialAd_M_ECPM, LoadRewardedInterstitialAd_L_ECPM,
    ShowRewardedInterstitialAd_H_ECPM, ShowRewardedInterstitialAd_M_ECPM, ShowRewardedInterstitialAd_L_ECPM,
    RewardedInterstitialNoInventory_H_ECPM, RewardedInterstitialNoInventory_M_ECPM, RewardedInterstitialNoInventory_L_ECPM,
    // From here the steps of one tier sit together, so the same step in the next tier is 3 away
    // instead of 1: Closed is 87, 90 and 93.
    RewardedInterstitialAdDisplayed_H_ECPM, RewardedInterstitialAdClosed_H_ECPM, RewardedInterstitialAdReward_H_ECPM,
    RewardedInterstitialAdDisplayed_M_ECPM, RewardedInterstitialAdClosed_M_ECPM, RewardedInterstitialAdReward_M_ECPM,
    RewardedInterstitialAdDisplayed_L_ECPM, RewardedInterstitialAdClosed_L_ECPM, RewardedInterstitialAdReward_L_ECPM,
};

// One more than the last value, 94. It is a literal, so it has to be changed by hand along with
// the enum.
constexpr int kAdmobEventCount = 95;

// The analytics name of a value, or nothing for the reward values and anything outside 0..94.
std::optional<std::string> admobEventName(int value);
inline std::optional<std::string> admobEventName(AdmobEvents e) { return admobEventName(static_cast<int>(e)); }

}  // namespace pb
