/*
 * Runs the overlay's timed sequence: activation leads to the ad request, then to the banner swap
 * and the callback. Each step schedules the next by name, so the reflected op names must match the
 * strings given to invoke.
 */
#include "ads/LoadingAds.h"

namespace pb {

PB_REGISTER(LoadingAds);

void LoadingAds::reflect(TypeBuilder<LoadingAds>& t) {
    t.field("handler", &LoadingAds::handler)
        .field("MediumBanner", &LoadingAds::MediumBanner)
        .field("SmallBanner", &LoadingAds::SmallBanner)
        .field("IsTimeScaled", &LoadingAds::IsTimeScaled)
        .op("ShowInt", &LoadingAds::ShowInt)
        .op("ShowNextScreen", &LoadingAds::ShowNextScreen)
        .op("DisableLoading", &LoadingAds::DisableLoading);
}

void LoadingAds::onEnable() { invoke("ShowInt", 0.2); }

void LoadingAds::ShowInt() {
    if (Handler* h = handler.get()) h->ShowInterstitialAd();
    invoke("ShowNextScreen", 0.1);
}

void LoadingAds::ShowNextScreen() {
    if (Handler* h = handler.get()) {
        h->HideMediumBannerEvent();
        if (SmallBanner) h->ShowSmallBanner();
    }
    // A scaled overlay goes off before the callback runs; otherwise it stays up another 0.1 s,
    // about 0.4 s after it was enabled.
    if (IsTimeScaled) gameObject()->setActive(false);
    else invoke("DisableLoading", 0.1);
    if (Notify) {
        // The callback may issue another ShowInt, which replaces Notify; run a copy.
        AfterLoading notify = Notify;
        notify();
    }
}

void LoadingAds::DisableLoading() { gameObject()->setActive(false); }

}  // namespace pb
