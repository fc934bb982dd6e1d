#pragma once
// The short full-screen overlay around an interstitial request: 0.2 s in it asks for the ad,
// 0.1 s later it swaps the banners, steps aside and runs the caller's callback.
#include "ads/Handler.h"

namespace pb {

class LoadingAds : public Component {
    PB_COMPONENT(LoadingAds)
public:
    Ref<Handler> handler;
    static inline AfterLoading Notify;  // the pending after-overlay callback; kept after use
    bool MediumBanner = false;          // stored, never read
    bool SmallBanner = false;
    bool IsTimeScaled = false;

    static void reflect(TypeBuilder<LoadingAds>& t);

    void onEnable() override;
    void ShowInt();
    void ShowNextScreen();
    void DisableLoading();
};

}  // namespace pb
