#pragma once
// The one persistent component that owns every ad the game shows: interstitials, the small and
// the medium banner, rewarded videos and rewarded interstitials, each as a waterfall over three
// price tiers of the primary network (and the secondary network after the Low tier, for
// interstitials and rewarded videos). The tier mechanism is AdWaterfall; each format's table
// and its own steps live in the AdmobAdsManager_*.cpp files.
#include "ads/ADMobID.h"
#include "ads/AdWaterfall.h"
#include "ads/Handler.h"
#include "platform/ads/PrimaryAdNetwork.h"
#include "platform/ads/SecondaryAdNetwork.h"

#include <memory>
#include <string>

namespace pb {

class AdmobAdsManager : public Handler {
    PB_COMPONENT(AdmobAdsManager)
public:
    AdmobAdsManager();
    ~AdmobAdsManager() override;

    // ---- configuration and instance state ----
    bool EnableTestModeAds = false;
    ADMobID AndroidAdmob_ID, IosAndroid_ID, TestAdmob_ID;
    ADMobID ADMOB_ID;  // the active set, chosen when the manager is created
    bool isAdmobInitialized = false;

    std::shared_ptr<InterstitialAd> Interstitial_High_Ecpm, Interstitial_Medium_Ecpm, Intersitial_Low_Ecpm;
    std::shared_ptr<BannerView> SmallBanner_High_ECPM, SmallBanner_Medium_ECPM, SmallBanner_Low_ECPM;
    std::shared_ptr<BannerView> MediumBannerHighEcpm, MediumBannerMediumEcpm, MediumBannerLowEcpm;
    std::shared_ptr<RewardedAd> rewardBasedVideoHighEcpm, rewardBasedVideoMediumEcpm, rewardBasedVideoLowEcpm;
    std::shared_ptr<RewardedInterstitialAd> rewardedInterstitialAdHighECPM, rewardedInterstitialAdMediumECPM,
        rewardedInterstitialAdLowECPM;
    bool rewardedInterstitialHighECPMLoaded = false, rewardedInterstitialMediumECPMLoaded = false,
         rewardedInterstitialLowECPMLoaded = false;

    // ---- class-wide state: the tier flags, loaded bools, pending reward and next-tier hooks ----
    static inline bool Interstitial_HighEcpm = true, Interstitial_MediumEcpm = false, Interstitial_LowEcpm = false,
                       ZorvexAds = false;
    static inline bool SmallBanner_High_Ecpm = true, SmallBanner_Medium_Ecpm = false, SmallBanner_Low_Ecpm = false;
    static inline bool MediumBanner_High_Ecpm = true, MediumBanner_Medium_Ecpm = false, MediumBanner_Low_Ecpm = false;
    static inline bool RewardVideo_High_Ecpm = true, RewardVideo_Medium_Ecpm = false, RewardVideo_Low_Ecpm = false,
                       ZorvexRewarded = false;
    static inline bool RewardInterstitial_High_ECPM = true, RewardInterstitial_Medium_Ecpm = false,
                       RewardInterstitial_Low_Ecpm = false;
    static inline bool isSmallBannerLoaded = false, isMediumBannerLoaded = false;
    static inline RewardUserDelegate NotifyReward;

    static inline TierHook Int_Medium_Ecpm, Int_Low_Ecpm, Int_Zorvex;
    static inline TierHook SmallBannerMediumECPM, SmallBannerLowEcpm;
    static inline TierHook MediumbannerMediumEcpm, MediumbannerLowEcpm;
    static inline TierHook RewardVideoMediumECPM, RewardVideoLowECPM, RewardVideo_Zorvex;
    static inline TierHook RewardInterstitialMediumECPM, RewardInterstitialLowECPM;

    // Back to the initial class-wide state (a new run, or a test).
    static void resetClassState();

    static void reflect(TypeBuilder<AdmobAdsManager>& t);
    void awake() override;
    void start() override;

    // ---- the facade's operations ----
    bool IsInterstitialAdReady() override;
    void ShowInterstitialAd() override;
    void LoadInterstitialAd() override;
    bool IsSmallBannerReady() override;
    void LoadSmallBanner() override;
    void ShowSmallBanner() override;
    void HideSmallBannerEvent() override;
    float TopBannerHeight() const override;
    bool IsMediumBannerReady() override;
    void LoadMediumBanner() override;
    void ShowMediumBanner(AdPosition pos) override;
    void HideMediumBannerEvent() override;
    bool IsRewardedAdReady() override;
    void LoadRewardedVideo() override;
    void ShowRewardedVideo(RewardUserDelegate _delegate) override;
    void LoadRewardedInterstitial() override;
    void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) override;
    bool IsRewardedInterstitialAdReady() override;

    // ---- start-up ----
    void InitAdmob();
    void InitializeAds();
    void MediationAdapterConsent(const std::string& AdapterClassname);
    void CreateAdsObjects();
    void ShowBanner();
    void ShowMBanner();

    // ---- binding one tier's ad object to its handlers ----
    void BindIntersititialHighEcpmEvents();
    void BindIntersititialMediumEcpmEvents();
    void BindIntersititialLowEcpmEvents();
    void BindSmallBannerHighEcpm();
    void BindSmallBannerMediumEcpm();
    void BindSmallBannerLowEcpm();
    void BindMediumBannerEvents_H_Ecpm();
    void BindMediumBannerEvents_M_Ecpm();
    void BindMediumBannerEvents_L_Ecpm();
    void BindRewardedEvents_H_Ecpm();
    void BindRewardedEvents_M_Ecpm();
    void BindRewardedEvents_L_Ecpm();
    // Rewarded interstitial load results, one per tier.
    void adLoadCallbackHighECPM(std::shared_ptr<RewardedInterstitialAd> ad, const std::optional<AdError>& error);
    void adLoadCallbackMediumECPM(std::shared_ptr<RewardedInterstitialAd> ad, const std::optional<AdError>& error);
    void adLoadCallbackLowECPM(std::shared_ptr<RewardedInterstitialAd> ad, const std::optional<AdError>& error);
    void userEarnedRewardCallback();

    // ---- the secondary network's listener roles ----
    void OnInitializationComplete();
    void OnInitializationFailed(SecondaryInitError error, const std::string& message);
    void OnAdsAdLoaded(const std::string& placementId);
    void OnAdsFailedToLoad(const std::string& placementId, SecondaryLoadError error, const std::string& message);
    void OnAdsShowFailure(const std::string& placementId, SecondaryShowError error, const std::string& message);
    void OnAdsShowStart(const std::string& placementId);
    void OnAdsShowClick(const std::string& placementId);
    void OnAdsShowComplete(const std::string& placementId, ShowCompletionState showCompletionState);

    // ---- used by the tier mechanism ----
    bool networkReachable();
    bool adsAllowed();
    PrimaryAdNetwork& primary();
    SecondaryAdNetwork& secondary();
    // Each format's table.
    static const FormatTable& interstitialTable();
    static const FormatTable& smallBannerTable();
    static const FormatTable& mediumBannerTable();
    static const FormatTable& rewardedVideoTable();
    static const FormatTable& rewardedInterstitialTable();

    // Format-specific steps the tables name.
    void loadInterstitialTier(Tier t);
    void loadInterstitialSecondary();
    void renewInterstitial(Tier t);
    void loadSmallBannerTier(Tier t);
    void loadMediumBannerTier(Tier t);
    void loadRewardedTier(Tier t);
    void loadRewardedSecondary();
    void renewRewarded(Tier t);
    void loadRewardedInterstitialTier(Tier t);
    // One loaded bool for every tier of a banner; one per tier of the rewarded interstitial.
    bool& smallBannerLoaded(Tier t);
    bool& mediumBannerLoaded(Tier t);
    bool& rewardedInterstitialLoaded(Tier t);
    void noSecondary() {}
    void noRenew(Tier) {}

private:
    class Listener;
    // What the game asked for before the primary network was ready: the ready trigger runs it.
    // A banner hidden again before then stays hidden.
    struct Waiting {
        bool interstitialLoad = false;
        bool smallBanner = false;
        std::optional<AdPosition> mediumBanner;
    };
    Waiting waiting_;
    bool smallBannerShown_ = false;  // a small banner slot was shown and not hidden since
    void runWaiting();
    bool duplicate_ = false;              // another manager was running when this one woke
    std::shared_ptr<Listener> listener_;  // the secondary network holds it weakly
    std::weak_ptr<SecondaryLoadListener> loadListener() const;
    std::weak_ptr<SecondaryShowListener> showListener() const;

    void bindInterstitial(Tier t);
    // Both banner formats: create a tier's banner hidden and load it, attach its handlers, hide
    // every slot.
    void loadBannerTier(const TierSlots<BannerView>& slots, const FormatTable& f, Tier t, BannerSize size,
                        AdPosition at);
    void bindBanner(const TierSlots<BannerView>& slots, const FormatTable& f, Tier t);
    void hideBanners(const TierSlots<BannerView>& slots);
    void bindRewarded(Tier t);
    void rewardedInterstitialResult(Tier t, std::shared_ptr<RewardedInterstitialAd> ad,
                                    const std::optional<AdError>& error);
    void bindRewardedInterstitial(Tier t, RewardedInterstitialAd& ad);
};

}  // namespace pb
