#pragma once
// An ad facade for tests: every ad operation is recorded by name, and the rewarded shows keep
// their reward callbacks so that a test can pay them.
#include "ads/Handler.h"
#include "ads/LoadingAds.h"
#include "engine/core/Engine.h"

#include <string>
#include <vector>

namespace pbtest {

class AppRecordingAds : public pb::Handler {
    PB_COMPONENT(AppRecordingAds)
public:
    static void reflect(pb::TypeBuilder<AppRecordingAds>& t) { t.base<pb::Handler>(); }

    bool IsInterstitialAdReady() override { return true; }
    void ShowInterstitialAd() override { calls.push_back("ShowInterstitialAd"); }
    void LoadInterstitialAd() override { calls.push_back("LoadInterstitialAd"); }
    bool IsSmallBannerReady() override { return true; }
    void LoadSmallBanner() override { calls.push_back("LoadSmallBanner"); }
    void ShowSmallBanner() override { calls.push_back("ShowSmallBanner"); }
    void HideSmallBannerEvent() override { calls.push_back("HideSmallBannerEvent"); }
    bool IsMediumBannerReady() override { return true; }
    void LoadMediumBanner() override { calls.push_back("LoadMediumBanner"); }
    void ShowMediumBanner(pb::AdPosition) override { calls.push_back("ShowMediumBanner"); }
    void HideMediumBannerEvent() override { calls.push_back("HideMediumBannerEvent"); }
    bool IsRewardedAdReady() override { return true; }
    void LoadRewardedVideo() override { calls.push_back("LoadRewardedVideo"); }
    void ShowRewardedVideo(pb::RewardUserDelegate d) override {
        calls.push_back("ShowRewardedVideo");
        rewards.push_back(std::move(d));
    }
    void LoadRewardedInterstitial() override { calls.push_back("LoadRewardedInterstitial"); }
    void ShowRewardedInterstitialAd(pb::RewardUserDelegate d) override {
        calls.push_back("ShowRewardedInterstitialAd");
        rewards.push_back(std::move(d));
    }
    bool IsRewardedInterstitialAdReady() override { return true; }
    float TopBannerHeight() const override { return topBanner; }

    float topBanner = 0;  // what the facade says the small banner takes of the top edge

    std::vector<std::string> calls;
    std::vector<pb::RewardUserDelegate> rewards;

    // A facade with its loading overlay, kept across scene loads as the ad manager is.
    static AppRecordingAds* install(pb::Engine& e) {
        pb::GameObject* root = e.createObject("Ads");
        auto* h = root->addComponent<AppRecordingAds>();
        pb::GameObject* overlay = e.createObject("Overlay", root);
        overlay->setActive(false);  // inactive before its component wakes, or it would start a sequence
        auto* loading = overlay->addComponent<pb::LoadingAds>();
        loading->handler = pb::Ref<pb::Handler>(h);
        h->Loading = pb::Ref<pb::GameObject>(overlay);
        e.dontDestroyOnLoad(root);
        return h;
    }
};

}  // namespace pbtest
