// The two banner waterfalls: the small adaptive banner at the top and the medium rectangle at a
// corner, each over High, Medium and Low. A banner is created and loaded hidden.
#include "ads/AdmobAdsManager.h"

#include "ads/Admob_LogHelper.h"

namespace pb {

namespace {
using E = AdmobEvents;
using S = AdsLoadingStatus;
using M = AdmobAdsManager;

// Rows pair up by position in the order High, Medium, Low: of() picks a tier's slot in the manager
// and unitOf() that tier's unit id in the active id set. Reordering one list without the other
// would load one tier's id into another tier's slot. hideBanners also compares against this
// object's address, so pass it by reference and not as a copy.
constexpr TierSlots<BannerView> kSmall{
    .slot = {&M::SmallBanner_High_ECPM, &M::SmallBanner_Medium_ECPM, &M::SmallBanner_Low_ECPM},
    .unit = {&ADMobID::Anchored_adaptive_banners_High_Ecpm, &ADMobID::Anchored_adaptive_banners_Medium_Ecpm,
             &ADMobID::Anchored_adaptive_banners_Low_Ecpm},
};
// Same shape and order as kSmall. Being a separate object, it lets the shared banner code serve
// both formats while hideBanners can still tell them apart.
constexpr TierSlots<BannerView> kMedium{
    .slot = {&M::MediumBannerHighEcpm, &M::MediumBannerMediumEcpm, &M::MediumBannerLowEcpm},
    .unit = {&ADMobID::MediumBanner_High_Ecpm, &ADMobID::MediumBanner_Medium_Ecpm, &ADMobID::MediumBanner_low_Ecpm},
};

// A banner comes to the front at an anchor: hidden, shown, moved.
void showAt(BannerView& banner, AdPosition at) {
    banner.hide();
    banner.show();
    // The position is set on every show because the caller may want another corner than the one
    // the banner was created with: a medium banner is created at BottomLeft but shown wherever
    // ShowMediumBanner is told.
    banner.setPosition(at);
}
}  // namespace

// Built once on the first call and kept for the whole run, so handlers can go on referring to it.
// It holds pointers to the class-wide flags, hooks and status, not copies, so it follows their
// current values. The nullptr entries mark the secondary tier this format lacks. Worked case: a
// High failure turns on Medium and fires hook 0, a Medium failure turns on Low and fires hook 1,
// and a Low failure has no hook left to fire.
const FormatTable& AdmobAdsManager::smallBannerTable() {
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

// Differs from the small banner's table in more than names. A failed load leaves the status at
// NotLoaded, where the small banner has NoInventory. After High and Medium have both failed, the
// Low flag stays on through a further failure, while the small banner would be back on High. Keep
// these differences in mind before merging the two tables.
const FormatTable& AdmobAdsManager::mediumBannerTable() {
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

// ---- both banners -----------------------------------------------------------------------------

void AdmobAdsManager::loadBannerTier(const TierSlots<BannerView>& slots, const FormatTable& f, Tier t, BannerSize size,
                                     AdPosition at) {
    // The old banner of the slot is dropped, not destroyed. The load leaves the status alone.
    auto& banner = slots.of(*this, t);
    // The local is a reference to the manager's own slot, so this replaces the member itself. It
    // has to come before bindBanner, which looks the slot up again and attaches handlers to
    // whatever it finds there.
    banner = primary().createBanner(slots.unitOf(ADMOB_ID, t), size, at);
    // Handlers go on before the load starts, so that even an immediate result finds them in place.
    bindBanner(slots, f, t);
    banner->loadAd(AdRequest{});
    // The banner waits off screen for a Show call, whatever the load does.
    banner->hide();
}

// The tier's slot must already hold a banner, since it is used without a null test; loadBannerTier
// fills it just before. Each handler is tied to its tier here, so a late result is still handled
// by the row of the tier that asked for it. The error's details are dropped, as the table only
// needs to know that the load failed.
void AdmobAdsManager::bindBanner(const TierSlots<BannerView>& slots, const FormatTable& f, Tier t) {
    slots.of(*this, t)->setEvents(
        {.loaded = handOff(*this, f, t, AdEvent::Loaded),
         .failedToLoad = [h = handOff(*this, f, t, AdEvent::FailedToLoad)](const AdError&) { h(); },
         .opening = handOff(*this, f, t, AdEvent::Opening),
         .closed = handOff(*this, f, t, AdEvent::Closed)});
}

// Goes through all three slots and not just the active tier, because the flags can move while a
// banner is on screen. If the High banner is showing and a failed load turns on Medium, hiding
// only the active tier would leave High visible. Empty slots are skipped.
void AdmobAdsManager::hideBanners(const TierSlots<BannerView>& slots) {
    for (Tier t : {Tier::High, Tier::Medium, Tier::Low})
        if (auto& banner = slots.of(*this, t)) banner->hide();
    // Only the small banner takes up room at the top, so hiding the medium one must leave
    // TopBannerHeight unchanged.
    if (&slots == &kSmall) smallBannerShown_ = false;
}

// ---- small banner ------------------------------------------------------------------------------

bool AdmobAdsManager::IsSmallBannerReady() { return isSmallBannerLoaded; }
// All tiers share one class-wide bool, so the tier is ignored. The reference lets the table's
// loaded steps write it.
bool& AdmobAdsManager::smallBannerLoaded(Tier) { return isSmallBannerLoaded; }
// An early load is not noted in waiting_, unlike an interstitial's; for banners only a wish to
// show is remembered.
void AdmobAdsManager::LoadSmallBanner() { requestLoad(*this, smallBannerTable()); }

void AdmobAdsManager::loadSmallBannerTier(Tier t) {
    loadBannerTier(kSmall, smallBannerTable(), t, BannerSize::AnchoredAdaptive, AdPosition::Top);
}

void AdmobAdsManager::ShowSmallBanner() {
    // Must run before the waiting flag is set below, because hiding also clears that flag and
    // would cancel the request. It also takes down a banner left by a tier that is no longer
    // active, so two small banners do not overlap at the top.
    HideSmallBannerEvent();
    if (!isAdmobInitialized) {
        waiting_.smallBanner = true;  // shown once the network is ready
        return;
    }
    // Tested after the hide, so a call made while ads are not allowed still removes a banner
    // already on screen.
    if (!adsAllowed()) return;
    // Indexed by the tier's number, so the entries must keep the order High, Medium, Low.
    static constexpr AdmobEvents kShow[] = {E::SmallBanner_Show_HighEcpm, E::SmallBanner_Show_MediumEcpm,
                                            E::SmallBanner_Show_LowEcpm};
    try {
        const std::optional<Tier> t = activeTier(smallBannerTable());
        if (!t) return;
        Admob_LogHelper::LogSender(kShow[static_cast<int>(*t)]);
        // This tests for a banner object, not for a finished load. With an empty slot nothing is
        // shown by this call; on Low it asks for a load instead.
        if (auto& banner = kSmall.of(*this, *t)) {
            showAt(*banner, AdPosition::Top);
            // Set only once showAt has returned: if it throws, the flag keeps the false that the
            // hide above gave it and TopBannerHeight stays 0.
            smallBannerShown_ = true;
        } else if (*t == Tier::Low) LoadSmallBanner();
    } catch (...) {
        // A network's failure while showing a banner is swallowed: the player never sees it.
    }
}

// Cancels a show still waiting for the network as well as hiding what is on screen; without the
// first step, a banner hidden early would appear at start-up.
void AdmobAdsManager::HideSmallBannerEvent() {
    waiting_.smallBanner = false;
    hideBanners(kSmall);
}

// The anchored adaptive banner across the top: 50 reference pixels high, as the network draws it.
float AdmobAdsManager::TopBannerHeight() const { return smallBannerShown_ ? 50.f : 0.f; }

// These three attach handlers to a banner that is already in its slot; they neither create nor
// load one.
void AdmobAdsManager::BindSmallBannerHighEcpm() { bindBanner(kSmall, smallBannerTable(), Tier::High); }
void AdmobAdsManager::BindSmallBannerMediumEcpm() { bindBanner(kSmall, smallBannerTable(), Tier::Medium); }
void AdmobAdsManager::BindSmallBannerLowEcpm() { bindBanner(kSmall, smallBannerTable(), Tier::Low); }

// ---- medium banner -----------------------------------------------------------------------------

bool AdmobAdsManager::IsMediumBannerReady() { return isMediumBannerLoaded; }
bool& AdmobAdsManager::mediumBannerLoaded(Tier) { return isMediumBannerLoaded; }
void AdmobAdsManager::LoadMediumBanner() { requestLoad(*this, mediumBannerTable()); }

// BottomLeft is only the starting corner; ShowMediumBanner moves the banner to the position it is
// given.
void AdmobAdsManager::loadMediumBannerTier(Tier t) {
    loadBannerTier(kMedium, mediumBannerTable(), t, BannerSize::MediumRectangle, AdPosition::BottomLeft);
}

void AdmobAdsManager::ShowMediumBanner(AdPosition pos) {
    // Nothing is hidden first: the other slots keep their own visibility.
    if (!isAdmobInitialized) {
        // Only the latest position is kept: asking for one corner and then another before the
        // network is ready leaves the second.
        waiting_.mediumBanner = pos;  // shown once the network is ready
        return;
    }
    if (!adsAllowed()) return;
    static constexpr AdmobEvents kShow[] = {E::MediumBanner_Show_HighEcpm, E::MediumBanner_Show_MediumEcpm,
                                            E::MediumBanner_Show_LowEcpm};
    try {
        const std::optional<Tier> t = activeTier(mediumBannerTable());
        if (!t) return;
        Admob_LogHelper::LogSender(kShow[static_cast<int>(*t)]);
        // An empty slot shows nothing and starts no load, even on Low, unlike the small banner.
        if (auto& banner = kMedium.of(*this, *t)) showAt(*banner, pos);
    } catch (...) {
        // Swallowed, as for the small banner.
    }
}

// Forgets a waiting position too, so a show asked for early does not come up after this call.
void AdmobAdsManager::HideMediumBannerEvent() {
    waiting_.mediumBanner.reset();
    hideBanners(kMedium);
}

void AdmobAdsManager::BindMediumBannerEvents_H_Ecpm() { bindBanner(kMedium, mediumBannerTable(), Tier::High); }
void AdmobAdsManager::BindMediumBannerEvents_M_Ecpm() { bindBanner(kMedium, mediumBannerTable(), Tier::Medium); }
void AdmobAdsManager::BindMediumBannerEvents_L_Ecpm() { bindBanner(kMedium, mediumBannerTable(), Tier::Low); }

}  // namespace pb
