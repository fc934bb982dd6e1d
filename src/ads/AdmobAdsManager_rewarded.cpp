// The rewarded waterfalls: rewarded video over High, Medium, Low and the secondary network, and
// rewarded interstitial over High, Medium and Low. Neither checks the ads-removed setting.
#include "ads/AdmobAdsManager.h"

#include "ads/Admob_LogHelper.h"
#include "engine/core/Executor.h"
#include "engine/core/Log.h"

namespace pb {

namespace {
using E = AdmobEvents;
using S = AdsLoadingStatus;
using M = AdmobAdsManager;

constexpr TierSlots<RewardedAd> kVideo{
    .slot = {&M::rewardBasedVideoHighEcpm, &M::rewardBasedVideoMediumEcpm, &M::rewardBasedVideoLowEcpm},
    .unit = {&ADMobID::RewardedVideo_High_Ecpm, &ADMobID::RewardedVideo_Medium_Ecpm, &ADMobID::RewardedVideo_Low_Ecpm},
};
constexpr TierSlots<RewardedInterstitialAd> kInterstitial{
    .slot = {&M::rewardedInterstitialAdHighECPM, &M::rewardedInterstitialAdMediumECPM,
             &M::rewardedInterstitialAdLowECPM},
    .unit = {&ADMobID::RewardedInt_High_Ecpm, &ADMobID::RewardedInt_Medium_Ecpm, &ADMobID::RewardedInt_Low_Ecpm},
};
// The rewarded interstitial keeps a loaded bool per tier beside its slot.
constexpr std::array<bool M::*, 3> kInterstitialLoaded{&M::rewardedInterstitialHighECPMLoaded,
                                                       &M::rewardedInterstitialMediumECPMLoaded,
                                                       &M::rewardedInterstitialLowECPMLoaded};
}  // namespace

const FormatTable& AdmobAdsManager::rewardedVideoTable() {
    // One line per tier, as the tables read.
    // clang-format off
    static const FormatTable table{
        .name = "rewarded video",
        .flags = {&RewardVideo_High_Ecpm, &RewardVideo_Medium_Ecpm, &RewardVideo_Low_Ecpm, &ZorvexRewarded},
        .hooks = {&RewardVideoMediumECPM, &RewardVideoLowECPM, &RewardVideo_Zorvex},
        .status = &rAdStatus,
        .loaded = nullptr,
        .needsInitialized = true,
        .checksAdsRemoved = false,
        .ready = &M::IsRewardedAdReady,
        .load = &M::LoadRewardedVideo,
        .loads = {{loadRow(0, E::LoadRewardedVideo_High_Ecpm, {1, kNoHook}),
                   loadRow(1, E::LoadRewardedVideo_Medium_Ecpm, {0, kNoHook}),
                   loadRow(2, E::LoadRewardedVideo_Low_Ecpm, {0, 1})}},
        .loadTier = &M::loadRewardedTier,
        .loadSecondary = &M::loadRewardedSecondary,
        .renew = &M::renewRewarded,
        .events = {{
            // Loaded
            {{active(TierStep().disarm(0).status(S::Loaded).log(E::RewardedVideo_Loaded_High_Ecpm).clearSecondary()),
              active(TierStep().disarm(1).status(S::Loaded).log(E::RewardedVideo_Loaded_Medium_Ecpm).only(Tier::Medium)),
              active(TierStep().status(S::Loaded).log(E::RewardedVideo_Loaded_Low_Ecpm).only(Tier::Low))}},
            // FailedToLoad
            {{active(TierStep().status(S::NoInventory).log(E::RewardedVideo_NoInventory_High_Ecpm).only(Tier::Medium).fire(0)),
              active(TierStep().status(S::NoInventory).log(E::RewardedVideo_NoInventory_Medium_Ecpm).only(Tier::Low).fire(1)),
              active(TierStep().status(S::NoInventory).log(E::RewardedVideo_NoInventory_Low_Ecpm).only(Tier::Secondary).fire(2))}},
            // Opening
            {{active(TierStep().disarm(0).status(S::NotLoaded).log(E::RewardedVideo_Displayed_High_Ecpm)),
              active(TierStep().disarm(1).status(S::NotLoaded).log(E::RewardedVideo_Displayed_Medium_Ecpm)),
              active(TierStep().status(S::NotLoaded).log(E::RewardedVideo_Displayed_Low_Ecpm))}},
            // FailedToShow
            {{active(TierStep().status(S::NotLoaded)), active(TierStep().status(S::NotLoaded)), active(TierStep().status(S::NotLoaded))}},
            // EarnedReward: pays whatever the flags, before or after the close; it leaves the
            // hooks alone, since after the close they belong to the reload
            {{always(TierStep().log(E::RewardedAdReward_H_ECPM).pay()),
              always(TierStep().log(E::RewardedAdReward_M_ECPM).pay()),
              always(TierStep().log(E::RewardedAdReward_L_ECPM).pay())}},
            // Closed: a fresh object, reloaded on the same tier
            {{active(TierStep().disarm(0).status(S::NotLoaded).log(E::RewardedVideo_Closed_High_Ecpm).renew().reload()),
              active(TierStep().disarm(1).status(S::NotLoaded).log(E::RewardedVideo_Closed_Medium_Ecpm).renew().reload()),
              active(TierStep().status(S::NotLoaded).log(E::RewardedVideo_Closed_Low_Ecpm).renew().reload())}},
            {},
        }},
    };
    // clang-format on
    return table;
}

const FormatTable& AdmobAdsManager::rewardedInterstitialTable() {
    // One line per tier, as the tables read.
    // clang-format off
    static const FormatTable table{
        .name = "rewarded interstitial",
        .flags = {&RewardInterstitial_High_ECPM, &RewardInterstitial_Medium_Ecpm, &RewardInterstitial_Low_Ecpm, nullptr},
        .hooks = {&RewardInterstitialMediumECPM, &RewardInterstitialLowECPM, nullptr},
        .status = &riAdStatus,
        .loaded = &M::rewardedInterstitialLoaded,
        .needsInitialized = true,
        .checksAdsRemoved = false,
        .ready = &M::IsRewardedInterstitialAdReady,
        .load = &M::LoadRewardedInterstitial,
        .loads = {{loadRow(0, E::LoadRewardedInterstitialAd_H_ECPM, {1, kNoHook}),
                   loadRow(1, E::LoadRewardedInterstitialAd_M_ECPM, {0, kNoHook}),
                   loadRow(kNoHook, E::LoadRewardedInterstitialAd_L_ECPM)}},
        .loadTier = &M::loadRewardedInterstitialTier,
        .loadSecondary = &M::noSecondary,
        .renew = &M::noRenew,
        .events = {{
            {},
            // FailedToLoad: the load result's error, whatever the flags; Low goes back to High
            {{always(TierStep().status(S::NoInventory).log(E::RewardedInterstitialNoInventory_H_ECPM).only(Tier::Medium).fire(0)),
              always(TierStep().status(S::NoInventory).log(E::RewardedInterstitialNoInventory_M_ECPM).only(Tier::Low).fire(1)),
              always(TierStep().status(S::NoInventory).log(E::RewardedInterstitialNoInventory_L_ECPM).only(Tier::High))}},
            // Opening: presented
            {{active(TierStep().disarm(0).status(S::NotLoaded).log(E::RewardedInterstitialAdDisplayed_H_ECPM)),
              active(TierStep().disarm(1).status(S::NotLoaded).log(E::RewardedInterstitialAdDisplayed_M_ECPM)),
              active(TierStep().status(S::NotLoaded).log(E::RewardedInterstitialAdDisplayed_L_ECPM))}},
            // FailedToShow: failed to present; the ad keeps its loaded bool
            {{active(TierStep().status(S::NotLoaded)), active(TierStep().status(S::NotLoaded)), active(TierStep().status(S::NotLoaded))}},
            {},
            // Closed: dismissed, which pays whether or not the reward was earned. Only a shown ad
            // is dismissed, so the dismissal is never stale: it runs whatever the flags
            {{always(TierStep().disarm(0).status(S::NotLoaded).loaded(false).log(E::RewardedInterstitialAdClosed_H_ECPM).pay().only(Tier::High).reload()),
              always(TierStep().disarm(1).status(S::NotLoaded).loaded(false).log(E::RewardedInterstitialAdClosed_M_ECPM).pay().only(Tier::High).reload()),
              always(TierStep().status(S::NotLoaded).loaded(false).log(E::RewardedInterstitialAdClosed_L_ECPM).pay().only(Tier::High).reload())}},
            // Paid: the network's revenue report, before or after the dismissal; it moves neither
            // the flags nor the hooks
            {{active(TierStep().log(E::RewardedInterstitialAdReward_H_ECPM)),
              active(TierStep().log(E::RewardedInterstitialAdReward_M_ECPM)),
              active(TierStep().log(E::RewardedInterstitialAdReward_L_ECPM))}},
        }},
    };
    // clang-format on
    return table;
}

// ---- rewarded video ----------------------------------------------------------------------------

bool AdmobAdsManager::IsRewardedAdReady() {
    // On the secondary network this tests the Low object, so the game's show goes there.
    const Tier t = RewardVideo_High_Ecpm ? Tier::High : RewardVideo_Medium_Ecpm ? Tier::Medium : Tier::Low;
    const auto& ad = kVideo.of(*this, t);
    return ad && ad->isLoaded();
}

void AdmobAdsManager::LoadRewardedVideo() { requestLoad(*this, rewardedVideoTable()); }

void AdmobAdsManager::loadRewardedTier(Tier t) {
    bindRewarded(t);
    if (auto& ad = kVideo.of(*this, t)) ad->loadAd(AdRequest{});
    rAdStatus = AdsLoadingStatus::Loading;
}

void AdmobAdsManager::loadRewardedSecondary() {
    // No listener: only the reload after a completed show tells the manager of its load.
    secondary().load(ADMOB_ID.Zorvex_RewardedVideo, {});
}

void AdmobAdsManager::renewRewarded(Tier t) {
    // The replaced object is dropped, not destroyed.
    kVideo.of(*this, t) = primary().createRewarded(kVideo.unitOf(ADMOB_ID, t));
}

void AdmobAdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) {
    static constexpr AdmobEvents kShow[] = {E::ShowRewardedVideo_High_Ecpm, E::ShowRewardedVideo_Medium_Ecpm,
                                            E::ShowRewardedVideo_Low_Ecpm};
    static constexpr AdmobEvents kWillDisplay[] = {E::RewardedVideo_WillDisplay_High_Ecpm,
                                                   E::RewardedVideo_WillDisplay_Medium_Ecpm,
                                                   E::RewardedVideo_WillDisplay_Low_Ecpm};
    const std::optional<Tier> t = activeTier(rewardedVideoTable());
    if (!t) return;
    NotifyReward = std::move(_delegate);
    if (*t == Tier::Secondary) {
        secondary().show(ADMOB_ID.Zorvex_RewardedVideo, showListener());
        return;
    }
    Admob_LogHelper::LogSender(kShow[static_cast<int>(*t)]);
    auto& ad = kVideo.of(*this, *t);
    if (!ad || !ad->isLoaded()) return;  // the caller hears nothing
    Admob_LogHelper::LogSender(kWillDisplay[static_cast<int>(*t)]);
    ad->show();
}

void AdmobAdsManager::bindRewarded(Tier t) {
    auto& ad = kVideo.of(*this, t);
    if (!ad) return;
    const FormatTable& f = rewardedVideoTable();
    ad->setEvents({.loaded = handOff(*this, f, t, AdEvent::Loaded),
                   .failedToLoad = [h = handOff(*this, f, t, AdEvent::FailedToLoad)](const AdError&) { h(); },
                   .opening = handOff(*this, f, t, AdEvent::Opening),
                   .failedToShow = [h = handOff(*this, f, t, AdEvent::FailedToShow)](const AdError&) { h(); },
                   .earnedReward = handOff(*this, f, t, AdEvent::EarnedReward),
                   .closed = handOff(*this, f, t, AdEvent::Closed)});
}

void AdmobAdsManager::BindRewardedEvents_H_Ecpm() { bindRewarded(Tier::High); }
void AdmobAdsManager::BindRewardedEvents_M_Ecpm() { bindRewarded(Tier::Medium); }
void AdmobAdsManager::BindRewardedEvents_L_Ecpm() { bindRewarded(Tier::Low); }

// ---- rewarded interstitial ---------------------------------------------------------------------

bool& AdmobAdsManager::rewardedInterstitialLoaded(Tier t) { return this->*kInterstitialLoaded[primaryRow(t)]; }

bool AdmobAdsManager::IsRewardedInterstitialAdReady() {
    for (Tier t : {Tier::High, Tier::Medium, Tier::Low})
        if (kInterstitial.of(*this, t) && rewardedInterstitialLoaded(t)) return true;
    return false;
}

void AdmobAdsManager::LoadRewardedInterstitial() { requestLoad(*this, rewardedInterstitialTable()); }

void AdmobAdsManager::loadRewardedInterstitialTier(Tier t) {
    auto result = [self = Ref<AdmobAdsManager>(this), executor = &primary().executor(), t](
                      std::shared_ptr<RewardedInterstitialAd> ad, const std::optional<AdError>& error) {
        if (error) logLine("Failed to load the ad. (reason: " + error->message + ")");
        // On success too the work goes to the main thread: the slot, its handlers and the loaded
        // bool are the manager's state. Nothing can happen to the ad before it is stored, since
        // only a show on the main thread starts its events, so the order stays store, attach,
        // set loaded, then the ad's events.
        executor->post([self, t, ad = std::move(ad), error] {
            if (AdmobAdsManager* m = self.get()) m->rewardedInterstitialResult(t, ad, error);
        });
    };
    primary().loadRewardedInterstitial(kInterstitial.unitOf(ADMOB_ID, t), AdRequest{}, std::move(result));
    riAdStatus = AdsLoadingStatus::Loading;
}

void AdmobAdsManager::rewardedInterstitialResult(Tier t, std::shared_ptr<RewardedInterstitialAd> ad,
                                                 const std::optional<AdError>& error) {
    if (error || !ad) {
        runEvent(*this, rewardedInterstitialTable(), t, AdEvent::FailedToLoad);
        return;
    }
    // Whatever the flags: a success always fills its tier's slot; riAdStatus stays Loading.
    kInterstitial.of(*this, t) = ad;
    bindRewardedInterstitial(t, *ad);
    rewardedInterstitialLoaded(t) = true;
}

void AdmobAdsManager::adLoadCallbackHighECPM(std::shared_ptr<RewardedInterstitialAd> ad,
                                             const std::optional<AdError>& error) {
    rewardedInterstitialResult(Tier::High, std::move(ad), error);
}
void AdmobAdsManager::adLoadCallbackMediumECPM(std::shared_ptr<RewardedInterstitialAd> ad,
                                               const std::optional<AdError>& error) {
    rewardedInterstitialResult(Tier::Medium, std::move(ad), error);
}
void AdmobAdsManager::adLoadCallbackLowECPM(std::shared_ptr<RewardedInterstitialAd> ad,
                                            const std::optional<AdError>& error) {
    rewardedInterstitialResult(Tier::Low, std::move(ad), error);
}

void AdmobAdsManager::bindRewardedInterstitial(Tier t, RewardedInterstitialAd& ad) {
    const FormatTable& f = rewardedInterstitialTable();
    ad.setEvents({.failedToPresent = [h = handOff(*this, f, t, AdEvent::FailedToShow)](const AdError&) { h(); },
                  .presented = handOff(*this, f, t, AdEvent::Opening),
                  .dismissed = handOff(*this, f, t, AdEvent::Closed),
                  .paid =
                      [h = handOff(*this, f, t, AdEvent::Paid)] {
                          logLine("Rewarded interstitial ad has received a paid event.");
                          h();
                      }});
}

void AdmobAdsManager::userEarnedRewardCallback() {}

void AdmobAdsManager::ShowRewardedInterstitialAd(RewardUserDelegate _delegate) {
    static constexpr AdmobEvents kShow[] = {E::ShowRewardedInterstitialAd_H_ECPM, E::ShowRewardedInterstitialAd_M_ECPM,
                                            E::ShowRewardedInterstitialAd_L_ECPM};
    const std::optional<Tier> t = activeTier(rewardedInterstitialTable());
    if (!t) return;
    NotifyReward = std::move(_delegate);
    Admob_LogHelper::LogSender(kShow[static_cast<int>(*t)]);
    auto& ad = kInterstitial.of(*this, *t);
    if (!ad || !rewardedInterstitialLoaded(*t)) return;
    // The earned-reward callback does nothing (userEarnedRewardCallback); it may run on the
    // network's thread, so it is a plain no-op that touches nothing.
    ad->show([] {});
}

}  // namespace pb
