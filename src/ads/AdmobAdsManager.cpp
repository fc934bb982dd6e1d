/*
 * Starts both ad networks, owns the ad objects and reacts to the secondary network's callbacks.
 * awake chooses the identifiers, start launches the networks, and a ready adapter with a matching
 * name leads to MediationAdapterConsent, which creates the objects, starts the loads and replays
 * requests that had to wait. The primary network's completion is posted to the main-thread
 * executor, while the secondary network's callbacks are forwarded directly by the listener. Both
 * paths meet in the tier flags and statuses; the flags belong to the class, not to one manager, so
 * resetClassState has to restore them between runs.
 */
#include "ads/AdmobAdsManager.h"

#include "ads/Admob_LogHelper.h"
#include "ads/PreferenceManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Executor.h"
#include "engine/core/Log.h"
#include "engine/render/Quality.h"
#include "platform/ads/AdNetworks.h"
#include "platform/device/Device.h"

#include <utility>

namespace pb {

PB_REGISTER(AdmobAdsManager);

// The secondary network holds its listeners weakly; this one forwards to the manager while it
// exists.
class AdmobAdsManager::Listener : public SecondaryInitListener,
                                  public SecondaryLoadListener,
                                  public SecondaryShowListener {
public:
    // Called from the manager's own constructor, so it only records the manager and calls nothing
    // on it.
    explicit Listener(AdmobAdsManager& m) : manager_(&m) {}
    void OnInitializationComplete() override {
        // The manager is looked up at each callback; one that arrives after it has gone is
        // dropped. The same pattern serves all the methods below, and each runs within the
        // network's own call, without passing through the executor.
        if (auto* m = manager_.get()) m->OnInitializationComplete();
    }
    void OnInitializationFailed(SecondaryInitError error, const std::string& message) override {
        if (auto* m = manager_.get()) m->OnInitializationFailed(error, message);
    }
    void OnAdsAdLoaded(const std::string& placement) override {
        if (auto* m = manager_.get()) m->OnAdsAdLoaded(placement);
    }
    void OnAdsFailedToLoad(const std::string& placement, SecondaryLoadError error,
                           const std::string& message) override {
        if (auto* m = manager_.get()) m->OnAdsFailedToLoad(placement, error, message);
    }
    void OnAdsShowFailure(const std::string& placement, SecondaryShowError error, const std::string& message) override {
        if (auto* m = manager_.get()) m->OnAdsShowFailure(placement, error, message);
    }
    void OnAdsShowStart(const std::string& placement) override {
        if (auto* m = manager_.get()) m->OnAdsShowStart(placement);
    }
    void OnAdsShowClick(const std::string& placement) override {
        if (auto* m = manager_.get()) m->OnAdsShowClick(placement);
    }
    void OnAdsShowComplete(const std::string& placement, ShowCompletionState state) override {
        if (auto* m = manager_.get()) m->OnAdsShowComplete(placement, state);
    }

private:
    // Tested on every use, because a network that has locked its weak pointer can keep this
    // listener alive a little longer than the manager.
    Ref<AdmobAdsManager> manager_;
};

// listener_ is the owning pointer. The networks get weak ones, so the listener normally expires
// together with the manager.
AdmobAdsManager::AdmobAdsManager() : listener_(std::make_shared<Listener>(*this)) {}
AdmobAdsManager::~AdmobAdsManager() = default;

std::weak_ptr<SecondaryLoadListener> AdmobAdsManager::loadListener() const { return listener_; }
std::weak_ptr<SecondaryShowListener> AdmobAdsManager::showListener() const { return listener_; }

// Entries made with field belong to one manager, while those made with staticField give the
// address of a class-wide variable, so a change through them affects every manager. The operations
// are registered by name, which is why ShowBanner and ShowMBanner exist as forms without
// arguments.
void AdmobAdsManager::reflect(TypeBuilder<AdmobAdsManager>& t) {
    t.base<Handler>()
        .field("EnableTestModeAds", &AdmobAdsManager::EnableTestModeAds)
        .field("AndroidAdmob_ID", &AdmobAdsManager::AndroidAdmob_ID)
        .field("IosAndroid_ID", &AdmobAdsManager::IosAndroid_ID)
        .field("TestAdmob_ID", &AdmobAdsManager::TestAdmob_ID)
        .field("ADMOB_ID", &AdmobAdsManager::ADMOB_ID)
        .field("isAdmobInitialized", &AdmobAdsManager::isAdmobInitialized)
        .field("rewardedInterstitialHighECPMLoaded", &AdmobAdsManager::rewardedInterstitialHighECPMLoaded)
        .field("rewardedInterstitialMediumECPMLoaded", &AdmobAdsManager::rewardedInterstitialMediumECPMLoaded)
        .field("rewardedInterstitialLowECPMLoaded", &AdmobAdsManager::rewardedInterstitialLowECPMLoaded)
        .staticField("Interstitial_HighEcpm", &Interstitial_HighEcpm)
        .staticField("Interstitial_MediumEcpm", &Interstitial_MediumEcpm)
        .staticField("Interstitial_LowEcpm", &Interstitial_LowEcpm)
        .staticField("ZorvexAds", &ZorvexAds)
        .staticField("SmallBanner_High_Ecpm", &SmallBanner_High_Ecpm)
        .staticField("SmallBanner_Medium_Ecpm", &SmallBanner_Medium_Ecpm)
        .staticField("SmallBanner_Low_Ecpm", &SmallBanner_Low_Ecpm)
        .staticField("MediumBanner_High_Ecpm", &MediumBanner_High_Ecpm)
        .staticField("MediumBanner_Medium_Ecpm", &MediumBanner_Medium_Ecpm)
        .staticField("MediumBanner_Low_Ecpm", &MediumBanner_Low_Ecpm)
        .staticField("RewardVideo_High_Ecpm", &RewardVideo_High_Ecpm)
        .staticField("RewardVideo_Medium_Ecpm", &RewardVideo_Medium_Ecpm)
        .staticField("RewardVideo_Low_Ecpm", &RewardVideo_Low_Ecpm)
        .staticField("ZorvexRewarded", &ZorvexRewarded)
        .staticField("RewardInterstitial_High_ECPM", &RewardInterstitial_High_ECPM)
        .staticField("RewardInterstitial_Medium_Ecpm", &RewardInterstitial_Medium_Ecpm)
        .staticField("RewardInterstitial_Low_Ecpm", &RewardInterstitial_Low_Ecpm)
        .staticField("isSmallBannerLoaded", &isSmallBannerLoaded)
        .staticField("isMediumBannerLoaded", &isMediumBannerLoaded)
        .op("InitAdmob", &AdmobAdsManager::InitAdmob)
        .op("InitializeAds", &AdmobAdsManager::InitializeAds)
        .op("MediationAdapterConsent", &AdmobAdsManager::MediationAdapterConsent)
        .op("CreateAdsObjects", &AdmobAdsManager::CreateAdsObjects)
        .op("ShowBanner", &AdmobAdsManager::ShowBanner)
        .op("ShowMBanner", &AdmobAdsManager::ShowMBanner);
}

// Class-wide state outlives any single manager, so it is put back by hand. Each format starts with
// High as its only true flag, which makes activeTier answer High for the first load. A new static
// flag or hook needs a line here as well, or its last value carries over into the next run.
void AdmobAdsManager::resetClassState() {
    Handler::resetStatuses();
    Interstitial_HighEcpm = true;
    Interstitial_MediumEcpm = Interstitial_LowEcpm = ZorvexAds = false;
    SmallBanner_High_Ecpm = true;
    SmallBanner_Medium_Ecpm = SmallBanner_Low_Ecpm = false;
    MediumBanner_High_Ecpm = true;
    MediumBanner_Medium_Ecpm = MediumBanner_Low_Ecpm = false;
    RewardVideo_High_Ecpm = true;
    RewardVideo_Medium_Ecpm = RewardVideo_Low_Ecpm = ZorvexRewarded = false;
    RewardInterstitial_High_ECPM = true;
    RewardInterstitial_Medium_Ecpm = RewardInterstitial_Low_Ecpm = false;
    isSmallBannerLoaded = isMediumBannerLoaded = false;
    // Drops the callback of the previous run, so that an early reward event cannot call into
    // objects that belonged to it.
    NotifyReward = nullptr;
    // A leftover entry would make the first fire call the load operation for a manager of the
    // previous run, or call it once too often for the present one.
    for (TierHook* h : {&Int_Medium_Ecpm, &Int_Low_Ecpm, &Int_Zorvex, &SmallBannerMediumECPM, &SmallBannerLowEcpm,
                        &MediumbannerMediumEcpm, &MediumbannerLowEcpm, &RewardVideoMediumECPM, &RewardVideoLowECPM,
                        &RewardVideo_Zorvex, &RewardInterstitialMediumECPM, &RewardInterstitialLowECPM})
        h->clear();
}

// ---- start-up ---------------------------------------------------------------------------------

void AdmobAdsManager::awake() {
    // The manager lives for the whole run; a scene that holds one again (the menu, reloaded)
    // must not start the networks a second time.
    for (Component* other : engine().findObjectsOfType(typeOf<AdmobAdsManager>())) {
        // The search also returns this manager, which must not count as its own duplicate.
        if (other == this) continue;
        // start tests this mark, so the copy stays idle even if start is still called on it before
        // its removal takes effect.
        duplicate_ = true;
        logLine("AdmobAdsManager: one is running already; the copy in this scene removes itself");
        engine().destroy(gameObject());
        // Leaving here keeps the copy from being carried across scenes and leaves its ADMOB_ID
        // unset.
        return;
    }
    // Ads play without touches, so the screen must not dim or sleep under them.
    engine().module<Quality>().setScreenSleep(ScreenSleep::NeverSleep);
    engine().dontDestroyOnLoad(gameObject());
    // A copy of the whole set, made before start because both networks and all ad objects take
    // their identifiers from it. Later changes to the source set do not reach ADMOB_ID.
    ADMOB_ID = EnableTestModeAds ? TestAdmob_ID : AndroidAdmob_ID;
}

// Runs after awake, which has decided whether this is a duplicate and filled ADMOB_ID. The two
// networks start independently: neither call waits for the other network to be ready.
void AdmobAdsManager::start() {
    if (duplicate_) return;
    InitAdmob();
    InitializeAds();
}

void AdmobAdsManager::InitAdmob() {
    Admob_LogHelper::LogSender(AdmobEvents::Initializing);
    // The completion touches the manager's state, so it runs on the main thread like every
    // other handler.
    primary().initialize(
        [executor = &primary().executor(), self = Ref<AdmobAdsManager>(this)](const AdapterStatusMap& map) {
            // The map is captured by value because the callback receives it by reference and the
            // task runs later, when that reference may no longer be valid.
            executor->post([self, map] {
                // The manager can be destroyed between the post and the run, so it is looked up
                // only now.
                AdmobAdsManager* m = self.get();
                if (!m) return;
                for (const auto& [className, state] : map) {
                    // Adapters that are not ready are passed over without a log entry. With three
                    // adapters of which two are ready, Initialized is logged twice and two names
                    // go to MediationAdapterConsent.
                    if (state != AdapterState::Ready) continue;
                    Admob_LogHelper::LogSender(AdmobEvents::Initialized);
                    m->MediationAdapterConsent(className);
                }
            });
        });
}

// The secondary network gets the same test-mode switch that chose the identifier set, so the two
// stay in step.
void AdmobAdsManager::InitializeAds() { secondary().initialize(ADMOB_ID.ZorvexId, EnableTestModeAds, listener_); }

// Starts the formats when the adapter's name contains one of two known texts; any other name
// changes nothing. The order inside startAll matters: isAdmobInitialized comes first because the
// load gate can refuse while it is false, the ad objects exist before the rewarded video load, and
// waiting requests run last. Interstitials are loaded here only if a request was waiting.
void AdmobAdsManager::MediationAdapterConsent(const std::string& AdapterClassname) {
    auto startAll = [this] {
        isAdmobInitialized = true;
        CreateAdsObjects();
        LoadSmallBanner();
        LoadMediumBanner();
        LoadRewardedInterstitial();
        LoadRewardedVideo();
        runWaiting();
    };
    // Two separate tests: a name holding both texts starts twice.
    if (AdapterClassname.find("ExampleClass") != std::string::npos) startAll();
    if (AdapterClassname.find("MobileAds") != std::string::npos) startAll();
}

void AdmobAdsManager::runWaiting() {
    // The record is emptied before anything runs. A call below that has to wait again can then
    // store a new request without losing it, and a second start does not repeat the old ones.
    const Waiting w = std::exchange(waiting_, Waiting{});
    if (w.interstitialLoad) LoadInterstitialAd();
    if (w.smallBanner) ShowSmallBanner();
    // The stored value is both the sign that a medium banner was asked for and the position it
    // should take.
    if (w.mediumBanner) ShowMediumBanner(*w.mediumBanner);
}

// Makes the interstitial and rewarded video objects, one for each primary tier; banners and
// rewarded interstitials are not made here. Running it again replaces all six, and the manager
// lets go of the earlier objects along with any ad they had loaded.
void AdmobAdsManager::CreateAdsObjects() {
    Interstitial_High_Ecpm = primary().createInterstitial(ADMOB_ID.Intersitial_High_Ecpm);
    Interstitial_Medium_Ecpm = primary().createInterstitial(ADMOB_ID.Intersitial_Medium_Ecpm);
    Intersitial_Low_Ecpm = primary().createInterstitial(ADMOB_ID.Intersitial_Low_Ecpm);
    rewardBasedVideoHighEcpm = primary().createRewarded(ADMOB_ID.RewardedVideo_High_Ecpm);
    rewardBasedVideoMediumEcpm = primary().createRewarded(ADMOB_ID.RewardedVideo_Medium_Ecpm);
    rewardBasedVideoLowEcpm = primary().createRewarded(ADMOB_ID.RewardedVideo_Low_Ecpm);
}

void AdmobAdsManager::ShowBanner() { ShowSmallBanner(); }
// An operation called by name passes no position, so the corner is fixed here; code that needs
// another one calls ShowMediumBanner itself.
void AdmobAdsManager::ShowMBanner() { ShowMediumBanner(AdPosition::BottomRight); }

// ---- what the gates read ----------------------------------------------------------------------

bool AdmobAdsManager::networkReachable() {
    // Read twice: carrier data on the first reading, local network on the second.
    Device& d = device(engine());
    if (d.reachability() == Reachability::Carrier) return true;
    return d.reachability() == Reachability::Wifi;
}

// The load gate asks this only for formats whose table sets checksAdsRemoved, so other formats can
// load even when it answers false.
bool AdmobAdsManager::adsAllowed() { return PreferenceManager::GetAdsStatus(engine()); }
// Looked up through the engine on each call, so the manager keeps no pointer to the network that
// could go stale.
PrimaryAdNetwork& AdmobAdsManager::primary() { return primaryAdNetwork(engine()); }
SecondaryAdNetwork& AdmobAdsManager::secondary() { return secondaryAdNetwork(engine()); }

// ---- the secondary network's listener roles -----------------------------------------------------

void AdmobAdsManager::OnInitializationComplete() { Admob_LogHelper::LogGAEvent("Zorvex_Ads_initialization_complete"); }

// Only logged: the tier flags stay as they are, and the primary network's start-up does not depend
// on this one.
void AdmobAdsManager::OnInitializationFailed(SecondaryInitError error, const std::string& message) {
    logLine(std::string("Zorvex Ads Initialization Failed: ") + errorName(error) + " - " + message);
}

// A loaded secondary ad takes over its format: the status becomes Loaded and the secondary flag
// becomes the only true one. If Low was active, activeTier answers Secondary afterwards, and late
// primary events then run only the always part of their rows. A placement that matches neither
// identifier changes nothing.
void AdmobAdsManager::OnAdsAdLoaded(const std::string& placementId) {
    logLine("Enter1");
    if (placementId == ADMOB_ID.Zorvex_Interstitial_ID) {
        iAdStatus = AdsLoadingStatus::Loaded;
        setOnly(interstitialTable(), Tier::Secondary);
        logLine("Enter22");
    } else if (placementId == ADMOB_ID.Zorvex_RewardedVideo) {
        rAdStatus = AdsLoadingStatus::Loaded;
        setOnly(rewardedVideoTable(), Tier::Secondary);
    }
}

// Reports the failure without touching flags or status, so the active tier stays what it was.
void AdmobAdsManager::OnAdsFailedToLoad(const std::string& placementId, SecondaryLoadError error,
                                        const std::string& message) {
    logLine("Error loading Ad Unit: " + placementId + " - " + errorName(error) + " - " + message);
}

void AdmobAdsManager::OnAdsShowFailure(const std::string& placementId, SecondaryShowError error,
                                       const std::string& message) {
    logLine("Error showing Ad Unit " + placementId + ": " + errorName(error) + " - " + message);
}

// The interface requires these two, but no state depends on a show starting or being clicked; the
// changes are made on completion.
void AdmobAdsManager::OnAdsShowStart(const std::string&) {}
void AdmobAdsManager::OnAdsShowClick(const std::string&) {}

// The two formats differ here: an interstitial is finished however it ended, while a rewarded
// video counts only when watched to the end. A skipped rewarded video pays nothing, keeps its
// flags and is not loaded again from here.
void AdmobAdsManager::OnAdsShowComplete(const std::string& placementId, ShowCompletionState showCompletionState) {
    logLine("Enter2");
    if (placementId == ADMOB_ID.Zorvex_Interstitial_ID) {
        // Whatever the completion state.
        iAdStatus = AdsLoadingStatus::NotLoaded;
        // The next interstitial request begins again at the top tier instead of staying with the
        // secondary network.
        setOnly(interstitialTable(), Tier::High);
        logLine("Enter3");
    } else if (placementId == ADMOB_ID.Zorvex_RewardedVideo && showCompletionState == ShowCompletionState::Completed) {
        logLine("Zorvex Ads Rewarded Ad Completed");
        // Done before the reward is paid, so that a reward callback which requests another ad
        // already finds High active.
        setOnly(rewardedVideoTable(), Tier::High);
        if (NotifyReward) {
            // The callback may assign a new NotifyReward while it runs, which would destroy the
            // function being executed; the local copy keeps it alive until it returns.
            RewardUserDelegate pay = NotifyReward;
            pay();
        }
        logLine("Enter4");
        // Asks the secondary network directly, without the load gate, to have the next video
        // ready. When it arrives, OnAdsAdLoaded moves the flags from High back to Secondary.
        secondary().load(ADMOB_ID.Zorvex_RewardedVideo, loadListener());
    }
}

}  // namespace pb
