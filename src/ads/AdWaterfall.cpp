/*
 * Drives every format's tiers from its table. A load request passes the gate, takes the active
 * tier, updates the hooks and starts that tier's load; the network's answer returns through
 * handOff to the main thread, where runEvent carries out the row for that event and tier. A step
 * can move the flags to another tier and fire a hook, which calls the load operation again, so one
 * tier's failure can lead to the next tier's load. Flags, status and hooks are reached through the
 * table's pointers and shared by all these functions.
 */
#include "ads/AdWaterfall.h"

#include "ads/AdmobAdsManager.h"
#include "ads/Admob_LogHelper.h"
#include "engine/core/Executor.h"

#include <algorithm>

namespace pb {

const char* tierName(Tier t) {
    switch (t) {
        case Tier::High: return "High";
        case Tier::Medium: return "Medium";
        case Tier::Low: return "Low";
        case Tier::Secondary: return "Secondary";
    }
    return "High";
}

// Duplicates are kept: a manager armed twice has its load operation called twice by one fire.
void TierHook::arm(AdmobAdsManager& manager) { entries_.emplace_back(&manager); }

void TierHook::disarm(AdmobAdsManager& manager) {
    // The newest matching entry goes, as a multicast list removes one.
    auto it =
        std::find_if(entries_.rbegin(), entries_.rend(), [&](const Ref<AdmobAdsManager>& e) { return e == &manager; });
    // A reverse iterator's base is one place past its element, hence the step. With entries A, M,
    // B, M the search stops at index 3, and next(it).base() points at index 3 too.
    if (it != entries_.rend()) entries_.erase(std::next(it).base());
}

void TierHook::fire(void (AdmobAdsManager::*load)()) {
    // The load operation can arm or disarm this same hook, which would upset a loop over entries_
    // itself.
    const std::vector<Ref<AdmobAdsManager>> list = entries_;
    for (const auto& e : list)
        if (AdmobAdsManager* m = e.get()) (m->*load)();
}

std::optional<Tier> activeTier(const FormatTable& f) {
    for (int i = 0; i < 4; ++i)
        if (f.flags[i] && *f.flags[i]) return static_cast<Tier>(i);
    return std::nullopt;
}

bool flagOf(const FormatTable& f, Tier t) {
    bool* flag = f.flags[static_cast<int>(t)];
    return flag && *flag;
}

// Where the format has no flag for t, every flag ends false, and requestLoad then does nothing.
void setOnly(const FormatTable& f, Tier t) {
    for (int i = 0; i < 4; ++i)
        if (f.flags[i]) *f.flags[i] = i == static_cast<int>(t);
}

namespace {

bool gatePasses(AdmobAdsManager& m, const FormatTable& f) {
    if (f.needsInitialized && !m.isAdmobInitialized) return false;
    if ((m.*f.ready)()) return false;
    if (*f.status == AdsLoadingStatus::Loading) return false;
    if (f.checksAdsRemoved && !m.adsAllowed()) return false;
    return m.networkReachable();
}

// The order carries meaning: status and flags settle before a reload or hook runs, because the
// load reads both. With only(Medium) and fire(0), Medium is already active when hook 0 calls the
// load.
void runStep(AdmobAdsManager& m, const FormatTable& f, Tier t, const TierStep& s) {
    if (s.disarmHook != kNoHook) f.hooks[s.disarmHook]->disarm(m);
    if (s.setStatus) *f.status = *s.setStatus;
    if (s.setLoaded && f.loaded) (m.*f.loaded)(t) = *s.setLoaded;
    if (s.logEvent) Admob_LogHelper::LogSender(*s.logEvent);
    if (s.payReward && AdmobAdsManager::NotifyReward) {
        // The reward may show another ad, which replaces NotifyReward; pay through a copy.
        RewardUserDelegate pay = AdmobAdsManager::NotifyReward;
        pay();
    }
    if (s.flagsBecome) setOnly(f, *s.flagsBecome);
    if (s.secondaryOff && f.flags[3]) *f.flags[3] = false;
    if (s.renewObject) (m.*f.renew)(t);
    if (s.reloadFormat) (m.*f.load)();
    if (s.fireHook != kNoHook) f.hooks[s.fireHook]->fire(f.load);
}

}  // namespace

void requestLoad(AdmobAdsManager& m, const FormatTable& f) {
    if (!gatePasses(m, f)) return;
    const std::optional<Tier> t = activeTier(f);
    if (!t) return;
    // The secondary step must leave before the row lookup, since loads has rows 0 to 2 only.
    if (*t == Tier::Secondary) {
        (m.*f.loadSecondary)();
        return;
    }
    const LoadRow& row = f.loads[static_cast<int>(*t)];
    for (int h : row.disarm)
        if (h != kNoHook) f.hooks[h]->disarm(m);
    if (row.arm != kNoHook) f.hooks[row.arm]->arm(m);
    Admob_LogHelper::LogSender(row.log);
    (m.*f.loadTier)(*t);
}

// The table is captured by address, so it must outlive every pending event; a manager that has
// gone is simply skipped.
std::function<void()> handOff(AdmobAdsManager& m, const FormatTable& f, Tier t, AdEvent e) {
    // Made on the main thread; what runs on the network's thread touches only the executor.
    return [executor = &m.primary().executor(), self = Ref<AdmobAdsManager>(&m), table = &f, t, e] {
        executor->post([self, table, t, e] {
            if (AdmobAdsManager* manager = self.get()) runEvent(*manager, *table, t, e);
        });
    };
}

void runEvent(AdmobAdsManager& m, const FormatTable& f, Tier t, AdEvent e) {
    // The tier index must be 0 to 2. FailedToLoad on Medium, for example, reads events[1][1].
    const EventRow& row = f.events[static_cast<int>(e)][static_cast<int>(t)];
    // The flag is read on arrival, before either part runs: a late event of a tier that is no
    // longer active does only what it does whatever the flags.
    const bool active = flagOf(f, t);
    runStep(m, f, t, row.always);
    if (active) runStep(m, f, t, row.ifActive);
}

}  // namespace pb
