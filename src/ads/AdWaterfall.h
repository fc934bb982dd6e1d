#pragma once
// The tier mechanism every ad format shares: the active tier among the format's flags, the load
// gate, the next-tier hooks (arm, disarm, fire), the hand-off of network events to the main
// thread, and the discard of events from a tier that is no longer active. What differs between
// formats is data: each format is one FormatTable, its event rows written as the game's tables give them.
#include "ads/AdmobEvents.h"
#include "ads/AdsLoadingStatus.h"
#include "engine/core/Object.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pb {

class AdmobAdsManager;
struct ADMobID;

enum class Tier : int { High = 0, Medium = 1, Low = 2, Secondary = 3 };
const char* tierName(Tier t);

// A next-tier hook: the format's load operation, bound to the manager, once per arming.
class TierHook {
public:
    void arm(AdmobAdsManager& manager);
    void disarm(AdmobAdsManager& manager);  // removes one entry for it, if there is one
    // Runs every entry in list order, on the list as it was when fired.
    void fire(void (AdmobAdsManager::*load)());
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

private:
    std::vector<Ref<AdmobAdsManager>> entries_;
};

// The network events a format hears; the rewarded interstitial's are mapped onto these
// (failed to present: FailedToShow, presented: Opening, dismissed: Closed).
enum class AdEvent : int { Loaded, FailedToLoad, Opening, FailedToShow, EarnedReward, Closed, Paid };
constexpr int kAdEventCount = 7;

constexpr int kNoHook = -1;  // hooks are numbered by the tier whose load arms them: 0 High, 1 Medium, 2 Low

// What one event does on one tier, built as a chain: TierStep().disarm(0).status(S::Loaded)...
// The parts run in the order the members are declared, whatever the order of the chain.
struct TierStep {
    int disarmHook = kNoHook;
    std::optional<AdsLoadingStatus> setStatus;
    std::optional<bool> setLoaded;  // the format's loaded bool for this tier
    std::optional<AdmobEvents> logEvent;
    bool payReward = false;           // calls NotifyReward if set
    std::optional<Tier> flagsBecome;  // the format's flags become this tier only
    bool secondaryOff = false;        // only the secondary flag goes false
    bool renewObject = false;         // a fresh ad object for the tier's unit
    bool reloadFormat = false;        // the format's load operation
    int fireHook = kNoHook;

    constexpr TierStep disarm(int hook) const { return with(&TierStep::disarmHook, hook); }
    constexpr TierStep status(AdsLoadingStatus v) const { return with(&TierStep::setStatus, v); }
    constexpr TierStep loaded(bool v) const { return with(&TierStep::setLoaded, v); }
    constexpr TierStep log(AdmobEvents e) const { return with(&TierStep::logEvent, e); }
    constexpr TierStep pay() const { return with(&TierStep::payReward, true); }
    constexpr TierStep only(Tier t) const { return with(&TierStep::flagsBecome, t); }
    constexpr TierStep clearSecondary() const { return with(&TierStep::secondaryOff, true); }
    constexpr TierStep renew() const { return with(&TierStep::renewObject, true); }
    constexpr TierStep reload() const { return with(&TierStep::reloadFormat, true); }
    constexpr TierStep fire(int hook) const { return with(&TierStep::fireHook, hook); }

private:
    // A copy with one part set, so a chain reads left to right.
    template <typename Field, typename Value>
    constexpr TierStep with(Field TierStep::*field, Value v) const {
        TierStep s = *this;
        s.*field = v;
        return s;
    }
};

struct EventRow {
    TierStep always;    // whatever the flags
    TierStep ifActive;  // only while the format's flag for the event's tier is true
};
constexpr EventRow active(TierStep s) { return {TierStep{}, s}; }
constexpr EventRow always(TierStep s) { return {s, TierStep{}}; }
constexpr EventRow always(TierStep a, TierStep ifActive) { return {a, ifActive}; }

// What a load request does on a primary tier before the format's own steps.
struct LoadRow {
    std::array<int, 2> disarm;
    int arm;
    AdmobEvents log;
};
constexpr LoadRow loadRow(int arm, AdmobEvents log, std::array<int, 2> disarm = {kNoHook, kNoHook}) {
    return {disarm, arm, log};
}

struct FormatTable {
    const char* name;
    std::array<bool*, 4> flags;      // High, Medium, Low, secondary (null: none)
    std::array<TierHook*, 3> hooks;  // armed by High, Medium, Low loads (null: none)
    AdsLoadingStatus* status;
    bool& (AdmobAdsManager::*loaded)(Tier);  // the loaded bool of a tier (null: none kept)
    bool needsInitialized;                   // the gate checks isAdmobInitialized
    bool checksAdsRemoved;                   // the gate checks the ads-removed setting
    bool (AdmobAdsManager::*ready)();
    void (AdmobAdsManager::*load)();  // the operation the hooks hold
    std::array<LoadRow, 3> loads;
    // The format's own part of a load on a primary tier (create, bind, load), of a load on the
    // secondary network, and of replacing a tier's ad object.
    void (AdmobAdsManager::*loadTier)(Tier);
    void (AdmobAdsManager::*loadSecondary)();
    void (AdmobAdsManager::*renew)(Tier);
    std::array<std::array<EventRow, 3>, kAdEventCount> events;  // [event][tier]
};

// A primary tier's row in a per-tier table: the secondary step keeps no object of the primary
// network and reads as the High row.
constexpr int primaryRow(Tier t) { return t == Tier::Secondary ? 0 : static_cast<int>(t); }

// Where one format keeps each primary tier's ad object, and which unit of an identifier set
// each tier loads; rows in the order High, Medium, Low.
template <typename Ad>
struct TierSlots {
    std::array<std::shared_ptr<Ad> AdmobAdsManager::*, 3> slot;
    std::array<std::string ADMobID::*, 3> unit;

    std::shared_ptr<Ad>& of(AdmobAdsManager& m, Tier t) const { return m.*slot[primaryRow(t)]; }
    const std::string& unitOf(const ADMobID& ids, Tier t) const { return ids.*unit[primaryRow(t)]; }
};

// The first true flag in the order High, Medium, Low, secondary; nothing when none is.
std::optional<Tier> activeTier(const FormatTable& f);
bool flagOf(const FormatTable& f, Tier t);
void setOnly(const FormatTable& f, Tier t);

// A load request: the gate, then the active tier's steps.
void requestLoad(AdmobAdsManager& m, const FormatTable& f);
// A network event handler for one tier: it posts the event to the main-thread executor, where
// its row runs during the next frame.
std::function<void()> handOff(AdmobAdsManager& m, const FormatTable& f, Tier t, AdEvent e);
// Runs an event's row now; on the main thread.
void runEvent(AdmobAdsManager& m, const FormatTable& f, Tier t, AdEvent e);

}  // namespace pb
