#pragma once
// The ad facade: the only door the game uses to ask for ads. The ad manager implements the
// format operations; the facade adds the loading-overlay interstitial (ShowInt) and the
// alternating rewarded show.
#include "ads/AdsLoadingStatus.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>

namespace pb {

using AfterLoading = std::function<void()>;
using RewardUserDelegate = std::function<void()>;

class Handler : public Component {
    PB_COMPONENT(Handler)
public:
    // Class-wide load states, one per format.
    static inline AdsLoadingStatus rAdStatus = AdsLoadingStatus::NotLoaded;
    static inline AdsLoadingStatus riAdStatus = AdsLoadingStatus::NotLoaded;
    static inline AdsLoadingStatus iAdStatus = AdsLoadingStatus::NotLoaded;
    static inline AdsLoadingStatus smallBannerStatus = AdsLoadingStatus::NotLoaded;
    static inline AdsLoadingStatus mediumBannerStatus = AdsLoadingStatus::NotLoaded;

    Ref<GameObject> Loading;  // the loading overlay, carrying LoadingAds
    int a = 0;                // 0: the next rewarded show is a video; 1: a rewarded interstitial

    static void reflect(TypeBuilder<Handler>& t);

    // The one facade present (the persistent ad manager), or null: callers then skip their ad.
    static Handler* find(Engine& engine);

    virtual bool IsInterstitialAdReady() = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual void LoadInterstitialAd() = 0;
    virtual bool IsSmallBannerReady() = 0;
    virtual void LoadSmallBanner() = 0;
    virtual void ShowSmallBanner() = 0;
    virtual void HideSmallBannerEvent() = 0;
    virtual bool IsMediumBannerReady() = 0;
    virtual void LoadMediumBanner() = 0;
    virtual void ShowMediumBanner(AdPosition pos) = 0;
    virtual void HideMediumBannerEvent() = 0;
    virtual bool IsRewardedAdReady() = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual void ShowRewardedVideo(RewardUserDelegate _delegate) = 0;
    virtual void LoadRewardedInterstitial() = 0;
    virtual void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) = 0;
    virtual bool IsRewardedInterstitialAdReady() = 0;

    // The height the small banner takes across the top of the screen while it is shown, in
    // reference pixels; 0 while it is hidden. Screens that draw along the top edge start below it.
    virtual float TopBannerHeight() const { return 0; }

    // The interstitial behind a short full-screen overlay; afterLoading runs about 0.3 s later
    // (scaled time) whether or not an ad was shown.
    void ShowInt(AfterLoading afterLoading, bool ShowMediumBanner, bool ShowSmallBanner, bool IsTimeScaled);
    void ShowRewardedAdsBoth(RewardUserDelegate _delegate);
    void ShowRewardVideo();
    void GiveReward();

    // Resets the class-wide statuses (a new run, or a test).
    static void resetStatuses();
};

}  // namespace pb
