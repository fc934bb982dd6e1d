// The interstitial waterfall: High, Medium, Low, then the secondary network.
#include "ads/AdmobAdsManager.h"
#include "ads/Admob_LogHelper.h"

namespace pb {

namespace {
using E = AdmobEvents;
using S = AdsLoadingStatus;
using M = AdmobAdsManager;

// Three rows in the order High, Medium, Low. The secondary network works by placement id and has
// no ad object here, so Tier::Secondary must be handled before any lookup in this table.
constexpr TierSlots<InterstitialAd> kSlots{
    .slot = {&M::Interstitial_High_Ecpm, &M::Interstitial_Medium_Ecpm, &M::Intersitial_Low_Ecpm},
    .unit = {&ADMobID::Intersitial_High_Ecpm, &ADMobID::Intersitial_Medium_Ecpm, &ADMobID::Intersitial_Low_Ecpm},
};
}  // namespace

// Shared by all handlers and built on the first call. There is no loaded bool, since readiness is
// asked of the ad object itself. Worked case: High fails, so Medium is turned on and hook 0 fires;
// Medium fails, so Low and hook 1; Low fails, so Secondary and hook 2, which is Int_Zorvex. The
// Closed rows renew the object but have no reload step, unlike rewarded video, so the next ad
// needs a new LoadInterstitialAd.
const FormatTable& AdmobAdsManager::interstitialTable() {
    // One line per tier, as the tables read.
    // clang-format off
    static const FormatTable table{
        .name = "interstitial",
        .flags = {&Interstitial_HighEcpm, &Interstitial_MediumEcpm, &Interstitial_LowEcpm, &ZorvexAds},
        .hooks = {&Int_Medium_Ecpm, &Int_Low_Ecpm, &Int_Zorvex},
        .status = &iAdStatus,
        .loaded = nullptr,
        .needsInitialized = true,
        .checksAdsRemoved = true,
        .ready = &M::IsInterstitialAdReady,
        .load = &M::LoadInterstitialAd,
        .loads = {{loadRow(0, E::LoadInterstitial_High_Ecpm),
                   loadRow(1, E::LoadInterstitial_Medium_Ecpm),
                   loadRow(2, E::LoadIntersitiatial_Low_Ecpm)}},
        .loadTier = &M::loadInterstitialTier,
        .loadSecondary = &M::loadInterstitialSecondary,
        .renew = &M::renewInterstitial,
        .events = {{
            // Loaded
            {{active(TierStep().disarm(0).status(S::Loaded).log(E::Interstitial_Loaded_High_Ecpm).only(Tier::High)),
              active(TierStep().disarm(1).status(S::Loaded).log(E::Interstitial_Loaded_Medium_Ecpm).only(Tier::Medium)),
              active(TierStep().status(S::Loaded).log(E::Interstitial_Loaded_Low_Ecpm).only(Tier::Low))}},
            // FailedToLoad
            {{active(TierStep().status(S::NoInventory).log(E::Interstitial_NoInventory_High_Ecpm).only(Tier::Medium).fire(0)),
              active(TierStep().status(S::NoInventory).log(E::Interstilial_NoInventory_Medium_Ecpm).only(Tier::Low).fire(1)),
              active(TierStep().status(S::NoInventory).log(E::Interstitial_NoInventory_Low_Ecpm).only(Tier::Secondary).fire(2))}},
            // Opening
            {{always(TierStep().status(S::NotLoaded), TierStep().disarm(0).log(E::Interstitial_Displayed_High_Ecpm)),
              always(TierStep().status(S::NotLoaded), TierStep().disarm(1).log(E::Interstilial_Displayed_Medium_Ecpm)),
              always(TierStep().status(S::NotLoaded), TierStep().log(E::Interstital_Displayed_Low_Ecpm))}},
            // FailedToShow, EarnedReward: not events of an interstitial
            {}, {},
            // Closed: always back to High
            {{always(TierStep().status(S::NotLoaded).log(E::Interstitial_Closed_High_Ecpm), TierStep().disarm(0).only(Tier::High).renew()),
              always(TierStep().status(S::NotLoaded).log(E::Interstitial_Closed_Medium_Ecpm), TierStep().disarm(1).only(Tier::High).renew()),
              always(TierStep().status(S::NotLoaded).log(E::Interstitial_Closed_Low_Ecpm), TierStep().only(Tier::High).renew())}},
            // Paid
            {},
        }},
    };
    // clang-format on
    return table;
}

bool AdmobAdsManager::IsInterstitialAdReady() {
    // High if its flag is set, else Medium if its flag is set, else Low (also on the secondary
    // network, so that a load there is never refused as ready).
    const Tier t = Interstitial_HighEcpm ? Tier::High : Interstitial_MediumEcpm ? Tier::Medium : Tier::Low;
    // Only the chosen tier's object counts: with just the Medium flag set, a loaded High ad still
    // gives false. An empty slot gives false too.
    const auto& ad = kSlots.of(*this, t);
    return ad && ad->isLoaded();
}

void AdmobAdsManager::LoadInterstitialAd() {
    // Asked before the network is ready (the menu opening on a cold start): made once it is.
    if (!isAdmobInitialized) {
        // A bool and not a counter, so several early requests become a single load.
        waiting_.interstitialLoad = true;
        return;
    }
    requestLoad(*this, interstitialTable());
}

// Uses the object already in the slot and creates none, unlike the banners. Handlers are attached
// on every load because renewInterstitial puts in a fresh object that has none yet.
void AdmobAdsManager::loadInterstitialTier(Tier t) {
    bindInterstitial(t);
    if (auto& ad = kSlots.of(*this, t)) ad->loadAd(AdRequest{});
    iAdStatus = AdsLoadingStatus::Loading;
}

// Passes a listener, unlike the rewarded secondary load, so the manager can be told how this load
// ended.
void AdmobAdsManager::loadInterstitialSecondary() {
    Admob_LogHelper::LogGAEvent("Load_Zorvex_Int");
    secondary().load(ADMOB_ID.Zorvex_Interstitial_ID, loadListener());
}

// Runs after a close to replace the used ad. The old object, if there is one, is destroyed before
// its slot is overwritten, while the manager still holds it. The new one is neither bound nor
// loaded until loadInterstitialTier runs for this tier.
void AdmobAdsManager::renewInterstitial(Tier t) {
    auto& ad = kSlots.of(*this, t);
    if (ad) ad->destroy();
    ad = primary().createInterstitial(kSlots.unitOf(ADMOB_ID, t));
}

// A show asked for too early is dropped and not remembered, unlike a load, so no interstitial
// appears later by surprise.
void AdmobAdsManager::ShowInterstitialAd() {
    if (!adsAllowed() || !isAdmobInitialized) return;
    static constexpr AdmobEvents kWillDisplay[] = {E::Interstitial_WillDisplay_High_Ecpm,
                                                   E::Interstitial_WillDisplay_Medium_Ecpm,
                                                   E::Interstitial_WillDisplay_Low_Ecpm};
    const std::optional<Tier> t = activeTier(interstitialTable());
    if (!t) return;
    // Has to branch off here: kSlots and kWillDisplay have no entry for the secondary network.
    if (*t == Tier::Secondary) {
        // No readiness test: the network itself reports a placement that is not ready.
        Admob_LogHelper::LogGAEvent("Load_Zorvex_Int");
        secondary().show(ADMOB_ID.Zorvex_Interstitial_ID, showListener());
        return;
    }
    auto& ad = kSlots.of(*this, *t);
    if (!ad || !ad->isLoaded()) return;  // no other tier is tried
    // Logged before the show, so it comes ahead of the displayed event that the Opening row logs.
    Admob_LogHelper::LogSender(kWillDisplay[static_cast<int>(*t)]);
    ad->show();
}

// Does nothing on an empty slot. Handlers are set for the four events that have rows in the table;
// the load error's details are dropped, since the Failed row does not use them.
void AdmobAdsManager::bindInterstitial(Tier t) {
    auto& ad = kSlots.of(*this, t);
    if (!ad) return;
    const FormatTable& f = interstitialTable();
    ad->setEvents({.loaded = handOff(*this, f, t, AdEvent::Loaded),
                   .failedToLoad = [h = handOff(*this, f, t, AdEvent::FailedToLoad)](const AdError&) { h(); },
                   .opening = handOff(*this, f, t, AdEvent::Opening),
                   .closed = handOff(*this, f, t, AdEvent::Closed)});
}

// Each attaches one tier's handlers without starting a load; loadInterstitialTier does the same
// binding itself.
void AdmobAdsManager::BindIntersititialHighEcpmEvents() { bindInterstitial(Tier::High); }
void AdmobAdsManager::BindIntersititialMediumEcpmEvents() { bindInterstitial(Tier::Medium); }
void AdmobAdsManager::BindIntersititialLowEcpmEvents() { bindInterstitial(Tier::Low); }

}  // namespace pb
