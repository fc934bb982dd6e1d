#pragma once
// Both ad networks simulated on the desktop, as a file describes them (AdSimulationConfig).
//
// Requests are answered after the configured latency by raising the ad object's event, as a
// network thread would: headless, from the engine's frame hook at a fixed point of the
// unscaled clock, so a run repeats exactly; in a window, from a thread of its own. Primary
// events reach the game's handlers, which post their work to the main-thread executor;
// secondary listener calls are delivered on the main thread.
//
// A shown full-screen ad closes by itself once its show time has passed, unless a front end that
// draws a close button turned that off (setAutoClose(false)); it then stays until closeShowingAd().
// A front end draws showingAd() (with a countdown against now()) and visibleBanners(); publish()
// puts both into the engine's Overlays for a front end that knows nothing of ads.
#include "engine/gui/Rect.h"
#include "platform/ads/AdSimulationConfig.h"
#include "platform/ads/PrimaryAdNetwork.h"
#include "platform/ads/SecondaryAdNetwork.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace pb {

class Executor;
class Overlays;

enum class ScreenAdKind { Interstitial, Rewarded, RewardedInterstitial, SecondaryPlacement };
const char* screenAdKindName(ScreenAdKind k);

struct ScreenAd {
    ScreenAdKind kind = ScreenAdKind::Interstitial;
    std::string unit;     // unit identifier or placement
    double shownAt = 0;   // on the simulation's clock
    double closesAt = 0;  // when it has been watched to its end (headless: when it closes)
};

struct ScreenBanner {
    std::string unit;
    BannerSize size = BannerSize::AnchoredAdaptive;
    AdPosition position = AdPosition::Top;
    bool loaded = false;  // content arrived; before that the box is empty
};

// Where a banner of this size stands at this anchor on the 1280 x 720 reference screen: one
// density-independent pixel per reference pixel.
Rect bannerRect(BannerSize size, AdPosition position);

class AdSimulation {
public:
    // autoClose: shown ads close by themselves after their show time.
    AdSimulation(Executor& executor, AdSimulationConfig config, bool autoClose = true);
    ~AdSimulation();
    AdSimulation(const AdSimulation&) = delete;
    AdSimulation& operator=(const AdSimulation&) = delete;

    PrimaryAdNetwork& primary();
    SecondaryAdNetwork& secondary();
    const AdSimulationConfig& config() const { return config_; }

    // Moves the clock to `now` (seconds, never backwards) and raises every callback due by then,
    // in due order, then in request order.
    void pump(double now);
    // Pumps from a thread of its own on the steady clock, until destruction.
    void startThread();

    void setAutoClose(bool on) { autoClose_ = on; }
    double now() const;  // the simulation's clock, in seconds
    std::optional<ScreenAd> showingAd() const;
    std::vector<ScreenBanner> visibleBanners() const;
    // Closes the showing full-screen ad now (its close events follow at the next pump).
    void closeShowingAd();
    // Replaces the overlay panel and boxes with what is on screen now; the panel's close action
    // is closeShowingAd(). Once a front end draws the overlays' close button, shown ads
    // no longer close by themselves.
    void publish(Overlays& overlays);
    // Changes the fill of one unit or placement from now on (scripts and tests).
    void setFill(const std::string& unit, double probability);

private:
    template <typename Interface, typename Events>
    class SimulatedAd;
    template <typename Interface, typename Events>
    class LoadingAd;
    class Primary;
    class Secondary;
    class Interstitial;
    class Banner;
    class Rewarded;
    class RewardedInterstitial;
    friend class Primary;
    friend class Secondary;
    friend class Interstitial;
    friend class Banner;
    friend class Rewarded;
    friend class RewardedInterstitial;
    template <typename, typename>
    friend class SimulatedAd;
    template <typename, typename>
    friend class LoadingAd;

    struct Due {
        double at;
        uint64_t order;
        std::function<void()> raise;
    };
    // Callers hold mutex_.
    void scheduleLocked(double delay, std::function<void()> raise);
    bool fillsLocked(const std::string& unit, bool secondary);
    // Puts an ad on screen for `seconds`; false when one is showing already. `close` raises its
    // close events, told whether the ad was watched to its end.
    bool showLocked(ScreenAdKind kind, const std::string& unit, double seconds, std::function<void(bool)> close);
    // Secondary listener calls run on the main thread.
    void deliverOnMainThread(std::function<void()> call);

    Executor& executor_;
    const AdSimulationConfig config_;
    std::atomic<bool> autoClose_;
    mutable std::mutex mutex_;
    double now_ = 0;
    uint64_t nextOrder_ = 0;
    std::vector<Due> due_;
    std::mt19937_64 fillDraws_;
    std::map<std::string, double> fillChanges_;
    struct Showing {
        ScreenAd ad;
        std::function<void(bool)> close;
    };
    std::optional<Showing> showing_;
    // Banner views live until the network is gone: the game drops them, it never destroys them.
    std::vector<std::shared_ptr<Banner>> banners_;
    std::unique_ptr<Primary> primary_;
    std::unique_ptr<Secondary> secondary_;

    std::atomic<bool> threaded_{false};
    std::atomic<bool> stop_{false};
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace pb
