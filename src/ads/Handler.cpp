/*
 * Carries the parts of the ad facade that don't depend on a network. ShowInt hands its options and
 * callback to the LoadingAds overlay and switches it on; from there the overlay's timers call back
 * into ShowInterstitialAd. Rewarded shows take turns between two formats through the field a, and
 * the load states are static, shared by all code that reads them.
 */
#include "ads/Handler.h"

#include "ads/LoadingAds.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace pb {

PB_ENUM(AdsLoadingStatus, {{"NotLoaded", AdsLoadingStatus::NotLoaded},
                           {"Loading", AdsLoadingStatus::Loading},
                           {"Loaded", AdsLoadingStatus::Loaded},
                           {"NoInventory", AdsLoadingStatus::NoInventory}});
PB_REGISTER(Handler);

void Handler::reflect(TypeBuilder<Handler>& t) {
    t.staticField("rAdStatus", &Handler::rAdStatus)
        .staticField("riAdStatus", &Handler::riAdStatus)
        .staticField("iAdStatus", &Handler::iAdStatus)
        .staticField("smallBannerStatus", &Handler::smallBannerStatus)
        .staticField("mediumBannerStatus", &Handler::mediumBannerStatus)
        .field("Loading", &Handler::Loading)
        .field("a", &Handler::a)
        .op("ShowInterstitialAd", &Handler::ShowInterstitialAd)
        .op("LoadInterstitialAd", &Handler::LoadInterstitialAd)
        .op("LoadSmallBanner", &Handler::LoadSmallBanner)
        .op("ShowSmallBanner", &Handler::ShowSmallBanner)
        .op("HideSmallBannerEvent", &Handler::HideSmallBannerEvent)
        .op("LoadMediumBanner", &Handler::LoadMediumBanner)
        .op("ShowMediumBanner",
            [](Handler& h, const std::string& pos) {
                // The position arrives as text. A name that AdPosition doesn't have is logged and
                // ignored, so no arbitrary number is cast to an anchor.
                std::optional<int32_t> anchor = enumInfo<AdPosition>().valueOf(pos);
                if (!anchor) {
                    logf("Handler: ShowMediumBanner: \"{}\" is not a banner position", pos);
                    return;
                }
                h.ShowMediumBanner(static_cast<AdPosition>(*anchor));
            })
        .op("HideMediumBannerEvent", &Handler::HideMediumBannerEvent)
        .op("LoadRewardedVideo", &Handler::LoadRewardedVideo)
        .op("LoadRewardedInterstitial", &Handler::LoadRewardedInterstitial)
        .op("ShowRewardVideo", &Handler::ShowRewardVideo)
        .op("GiveReward", &Handler::GiveReward);
}

Handler* Handler::find(Engine& engine) { return engine.findObjectOfType<Handler>(); }

// Static states outlive a single Handler, so without this a new run would begin with the last
// run's values. The turn in a belongs to the instance and is left alone.
void Handler::resetStatuses() {
    rAdStatus = riAdStatus = iAdStatus = smallBannerStatus = mediumBannerStatus = AdsLoadingStatus::NotLoaded;
}

void Handler::ShowInt(AfterLoading afterLoading, bool showMedium, bool showSmall, bool isTimeScaled) {
    GameObject* overlay = Loading.get();
    LoadingAds* loading = overlay ? overlay->getComponent<LoadingAds>() : nullptr;
    if (!loading) {
        // Without its overlay the sequence cannot run; say so rather than drop the callback unseen.
        logLine("Handler: ShowInt has no loading overlay; the interstitial and its callback are skipped");
        return;
    }
    // The options and the callback go in before the overlay is activated, because its onEnable
    // starts the timers that later use them.
    loading->MediumBanner = showMedium;
    loading->SmallBanner = showSmall;
    loading->IsTimeScaled = isTimeScaled;
    // There is one slot for all overlays, so the callback stored last is the one that runs.
    LoadingAds::Notify = std::move(afterLoading);
    overlay->setActive(true);
}

// Starting with a at 0, three calls ask for a video, a rewarded interstitial and a video again.
// The turn passes once the request returns, whether or not an ad appeared. With any other value of
// a, nothing is shown and the delegate is dropped.
void Handler::ShowRewardedAdsBoth(RewardUserDelegate _delegate) {
    if (a == 0) {
        ShowRewardedVideo(std::move(_delegate));
        a = 1;
    } else if (a == 1) {
        ShowRewardedInterstitialAd(std::move(_delegate));
        a = 0;
    }
}

void Handler::ShowRewardVideo() {
    // The reward may come after this component is gone, so the callback holds a Ref and tests it
    // before use.
    ShowRewardedAdsBoth([self = Ref<Handler>(this)] {
        if (self) self->GiveReward();
    });
}

void Handler::GiveReward() { logLine("RewardGiven"); }

}  // namespace pb
