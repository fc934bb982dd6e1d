// The two banner waterfalls: the small adaptive banner at the top and the medium rectangle at a
// corner, each over High, Medium and Low. A banner is created and loaded hidden.
#include "ads/AdmobAdsManager.h"

#include "ads/Admob_LogHelper.h"

namespace pb {

namespace {
using E = AdmobEvents;
using S = AdsLoadingStatus;
}  // namespace

const FormatTable& AdmobAdsManager::smallBannerTable() {
    using M = AdmobAdsManager;
    // One line per tier, as the tables read.
    // clang-format off
    static const FormatTable table{
        .name = "small banner",
        .flags = {&SmallBanner_High_Ecpm, &SmallBanner_Medium_Ecpm, &SmallBanner_Low_Ecpm, nullptr},
        .hooks = {&SmallBannerMediumECPM, &SmallBannerLowEcpm, nullptr},
        .status = &smallBannerStatus,
        .loaded = &M::smallBannerLoaded,
        .needsInitialized = false,
        .checksAdsRemoved = true,
        .ready = &M::IsSmallBannerReady,
        .load = &M::LoadSmallBanner,
        .loads = {{loadRow(0, E::SmallBanner_Load_HighEcpm),
                   loadRow(1, E::SmallBanner_Load_MediumEcpm),
                   loadRow(kNoHook, E::SmallBanner_Load_LowEcpm)}},
        .loadTier = &M::loadSmallBannerTier,
        .loadSecondary = &M::noSecondary,
        .renew = &M::noRenew,
        .events = {{
            // Loaded
            {{active(TierStep().disarm(0).status(S::Loaded).loaded(true).log(E::SmallBanner_Loaded_HighEcpm).only(Tier::High)),
              active(TierStep().disarm(1).status(S::Loaded).loaded(true).log(E::SmallBannner_Loaded_MediumEcpm).only(Tier::Medium)),
              active(TierStep().disarm(1).status(S::Loaded).loaded(true).log(E::SmallBanner_Loaded_LowEcpm).only(Tier::Low))}},
            // FailedToLoad: a Low failure goes back to High and loads nothing
            {{active(TierStep().status(S::NoInventory).loaded(false).log(E::SmallBanner_NoInventory_HighEcpm).only(Tier::Medium).fire(0)),
              active(TierStep().status(S::NoInventory).loaded(false).log(E::SmallBanner_NoInventory_MediumEcpm).only(Tier::Low).fire(1)),
              active(TierStep().status(S::NoInventory).loaded(false).log(E::SmallBanner_NoInventory_LowEcpm).only(Tier::High))}},
            // Opening
            {{active(TierStep().disarm(0).log(E::SmallBanner_Displayed_HighEcpm)),
              active(TierStep().disarm(1).log(E::SmallBanner_Displayed_MediumEcpm)),
              active(TierStep().log(E::SmallBanner_Displayed_LowEcpm))}},
            {}, {},
            // Closed
            {{active(TierStep().disarm(0)), active(TierStep().disarm(1)), {}}},
            {},
        }},
    };
    // clang-format on
    return table;
}

const FormatTable& AdmobAdsManager::mediumBannerTable() {
    using M = AdmobAdsManager;
    // One line per tier, as the tables read.
    // clang-format off
    static const FormatTable table{
        .name = "medium banner",
        .flags = {&MediumBanner_High_Ecpm, &MediumBanner_Medium_Ecpm, &MediumBanner_Low_Ecpm, nullptr},
        .hooks = {&MediumbannerMediumEcpm, &MediumbannerLowEcpm, nullptr},
        .status = &mediumBannerStatus,
        .loaded = &M::mediumBannerLoaded,
        .needsInitialized = false,
        .checksAdsRemoved = true,
        .ready = &M::IsMediumBannerReady,
        .load = &M::LoadMediumBanner,
        .loads = {{loadRow(0, E::MediumBanner_Load_HighEcpm),
                   loadRow(1, E::MediumBanner_Load_MediumEcpm),
                   loadRow(kNoHook, E::MediumBanner_Load_LowEcpm)}},
        .loadTier = &M::loadMediumBannerTier,
        .loadSecondary = &M::noSecondary,
        .renew = &M::noRenew,
        .events = {{
            // Loaded: the flags stay as they are
            {{active(TierStep().disarm(0).status(S::Loaded).loaded(true).log(E::MediumBanner_Loaded_HighEcpm)),
              active(TierStep().disarm(1).status(S::Loaded).loaded(true).log(E::MediumBanner_Loaded_MediumEcpm)),
              active(TierStep().status(S::Loaded).loaded(true).log(E::MediumBanner_Loaded_LowEcpm))}},
            // FailedToLoad: a Low failure stays on Low
            {{active(TierStep().status(S::NotLoaded).loaded(false).log(E::MediumBanner_NoInventory_HighEcpm).only(Tier::Medium).fire(0)),
              active(TierStep().status(S::NotLoaded).loaded(false).log(E::MediumBanner_NoInventory_MediumEcpm).only(Tier::Low).fire(1)),
              active(TierStep().status(S::NotLoaded).loaded(false).log(E::MediumBanner_NoInventory_LowEcpm))}},
            // Opening
            {{active(TierStep().disarm(0).log(E::MediumBanner_Displayed_HighEcpm)),
              active(TierStep().disarm(1).log(E::MediumBanner_Displayed_MediumEcpm)),
              active(TierStep().log(E::MediumBanner_Displayed_LowEcpm))}},
            {}, {},
            // Closed: the Medium tier disarms whatever the flags
            {{active(TierStep().disarm(0)), always(TierStep().disarm(1)), {}}},
            {},
        }},
    };
    // clang-format on
    return table;
}

std::shared_ptr<BannerView>& AdmobAdsManager::smallBannerSlot(Tier t) {
    switch (t) {
        case Tier::Medium: return SmallBanner_Medium_ECPM;
        case Tier::Low: return SmallBanner_Low_ECPM;
        default: return SmallBanner_High_ECPM;
    }
}

std::shared_ptr<BannerView>& AdmobAdsManager::mediumBannerSlot(Tier t) {
    switch (t) {
        case Tier::Medium: return MediumBannerMediumEcpm;
        case Tier::Low: return MediumBannerLowEcpm;
        default: return MediumBannerHighEcpm;
    }
}

namespace {
const std::string& smallBannerUnit(const ADMobID& ids, Tier t) {
    switch (t) {
        case Tier::Medium: return ids.Anchored_adaptive_banners_Medium_Ecpm;
        case Tier::Low: return ids.Anchored_adaptive_banners_Low_Ecpm;
        default: return ids.Anchored_adaptive_banners_High_Ecpm;
    }
}
const std::string& mediumBannerUnit(const ADMobID& ids, Tier t) {
    switch (t) {
        case Tier::Medium: return ids.MediumBanner_Medium_Ecpm;
        case Tier::Low: return ids.MediumBanner_low_Ecpm;
        default: return ids.MediumBanner_High_Ecpm;
    }
}
}  // namespace

// ---- small banner ------------------------------------------------------------------------------

bool AdmobAdsManager::IsSmallBannerReady() { return isSmallBannerLoaded; }
bool& AdmobAdsManager::smallBannerLoaded(Tier) { return isSmallBannerLoaded; }
void AdmobAdsManager::LoadSmallBanner() { requestLoad(*this, smallBannerTable()); }

void AdmobAdsManager::loadSmallBannerTier(Tier t) {
    // The old banner of the slot is dropped, not destroyed. The load leaves the status alone.
    auto& banner = smallBannerSlot(t);
    banner = primary().createBanner(smallBannerUnit(ADMOB_ID, t), BannerSize::AnchoredAdaptive, AdPosition::Top);
    bindSmallBanner(t);
    banner->loadAd(AdRequest{});
    banner->hide();
}

void AdmobAdsManager::ShowSmallBanner() {
    HideSmallBannerEvent();
    if (!adsAllowed() || !isAdmobInitialized) return;
    static constexpr AdmobEvents kShow[] = {E::SmallBanner_Show_HighEcpm, E::SmallBanner_Show_MediumEcpm,
                                            E::SmallBanner_Show_LowEcpm};
    try {
        const std::optional<Tier> t = activeTier(smallBannerTable());
        if (!t) return;
        Admob_LogHelper::LogSender(kShow[static_cast<int>(*t)]);
        if (auto& banner = smallBannerSlot(*t)) {
            banner->hide();
            banner->show();
            banner->setPosition(AdPosition::Top);
        } else if (*t == Tier::Low) {
            LoadSmallBanner();
        }
    } catch (...) {
        // A network's failure while showing a banner is swallowed: the player never sees it.
    }
}

void AdmobAdsManager::HideSmallBannerEvent() {
    for (Tier t : {Tier::High, Tier::Medium, Tier::Low})
        if (auto& banner = smallBannerSlot(t)) banner->hide();
}

void AdmobAdsManager::bindSmallBanner(Tier t) {
    const FormatTable& f = smallBannerTable();
    smallBannerSlot(t)->setEvents(
        {.loaded = handOff(*this, f, t, AdEvent::Loaded),
         .failedToLoad = [h = handOff(*this, f, t, AdEvent::FailedToLoad)](const AdError&) { h(); },
         .opening = handOff(*this, f, t, AdEvent::Opening),
         .closed = handOff(*this, f, t, AdEvent::Closed)});
}

void AdmobAdsManager::BindSmallBannerHighEcpm() { bindSmallBanner(Tier::High); }
void AdmobAdsManager::BindSmallBannerMediumEcpm() { bindSmallBanner(Tier::Medium); }
void AdmobAdsManager::BindSmallBannerLowEcpm() { bindSmallBanner(Tier::Low); }

// ---- medium banner -----------------------------------------------------------------------------

bool AdmobAdsManager::IsMediumBannerReady() { return isMediumBannerLoaded; }
bool& AdmobAdsManager::mediumBannerLoaded(Tier) { return isMediumBannerLoaded; }
void AdmobAdsManager::LoadMediumBanner() { requestLoad(*this, mediumBannerTable()); }

void AdmobAdsManager::loadMediumBannerTier(Tier t) {
    auto& banner = mediumBannerSlot(t);
    banner = primary().createBanner(mediumBannerUnit(ADMOB_ID, t), BannerSize::MediumRectangle, AdPosition::BottomLeft);
    bindMediumBanner(t);
    banner->loadAd(AdRequest{});
    banner->hide();
}

void AdmobAdsManager::ShowMediumBanner(AdPosition pos) {
    // Nothing is hidden first: the other slots keep their own visibility.
    if (!adsAllowed() || !isAdmobInitialized) return;
    static constexpr AdmobEvents kShow[] = {E::MediumBanner_Show_HighEcpm, E::MediumBanner_Show_MediumEcpm,
                                            E::MediumBanner_Show_LowEcpm};
    try {
        const std::optional<Tier> t = activeTier(mediumBannerTable());
        if (!t) return;
        Admob_LogHelper::LogSender(kShow[static_cast<int>(*t)]);
        if (auto& banner = mediumBannerSlot(*t)) {
            banner->hide();
            banner->show();
            banner->setPosition(pos);
        }
    } catch (...) {
        // Swallowed, as for the small banner.
    }
}

void AdmobAdsManager::HideMediumBannerEvent() {
    for (Tier t : {Tier::High, Tier::Medium, Tier::Low})
        if (auto& banner = mediumBannerSlot(t)) banner->hide();
}

void AdmobAdsManager::bindMediumBanner(Tier t) {
    const FormatTable& f = mediumBannerTable();
    mediumBannerSlot(t)->setEvents(
        {.loaded = handOff(*this, f, t, AdEvent::Loaded),
         .failedToLoad = [h = handOff(*this, f, t, AdEvent::FailedToLoad)](const AdError&) { h(); },
         .opening = handOff(*this, f, t, AdEvent::Opening),
         .closed = handOff(*this, f, t, AdEvent::Closed)});
}

void AdmobAdsManager::BindMediumBannerEvents_H_Ecpm() { bindMediumBanner(Tier::High); }
void AdmobAdsManager::BindMediumBannerEvents_M_Ecpm() { bindMediumBanner(Tier::Medium); }
void AdmobAdsManager::BindMediumBannerEvents_L_Ecpm() { bindMediumBanner(Tier::Low); }

}  // namespace pb
