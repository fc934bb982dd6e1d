/*
 * Turns the calls on both ad networks into timed entries of one queue, due_, which pump empties as
 * its clock advances. Loads, shows and closes add entries under mutex_; pump takes the due ones
 * out under that lock and runs them after releasing it, because they lock it again and may call
 * game handlers that come straight back in. Both networks share the single showing_ slot, so one
 * full-screen ad at a time is on screen. Methods ending in Locked expect the caller to hold the
 * mutex, which is not recursive.
 */
#include "platform/ads/AdSimulation.h"

#include "engine/core/Executor.h"
#include "engine/ui/Overlays.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace pb {

const char* screenAdKindName(ScreenAdKind k) {
    switch (k) {
        case ScreenAdKind::Interstitial: return "interstitial";
        case ScreenAdKind::Rewarded: return "rewarded video";
        case ScreenAdKind::RewardedInterstitial: return "rewarded interstitial";
        case ScreenAdKind::SecondaryPlacement: return "secondary placement";
    }
    return "ad";
}

namespace {
const AdError kNoFill{"No fill"};

// Calls a copied handler if it is set; handlers run outside the simulation's lock.
template <typename F, typename... A>
void raise(const F& handler, A&&... args) {
    if (handler) handler(std::forward<A>(args)...);
}
}  // namespace

// ---- primary network objects ----------------------------------------------------------------

// What every simulated ad object shares: its unit and its one set of handlers.
template <typename Interface, typename Events>
class AdSimulation::SimulatedAd : public Interface,
                                  public std::enable_shared_from_this<SimulatedAd<Interface, Events>> {
public:
    SimulatedAd(AdSimulation& sim, std::string unit) : sim_(sim), unit_(std::move(unit)) {}
    const std::string& unitId() const override { return unit_; }
    void setEvents(Events events) override {
        std::lock_guard lock(sim_.mutex_);
        events_ = std::move(events);
    }

protected:
    // Reads the handlers when called, so a callback hears the set attached by then; none once
    // the ad is gone. Call it outside the simulation's lock.
    auto eventsLater() {
        // The weak pointer keeps a queued callback from prolonging the ad's life. The handlers are
        // copied under the lock and called by the receiver without it.
        return [self = this->weak_from_this()] {
            Events ev;
            if (auto me = self.lock()) {
                std::lock_guard lock(me->sim_.mutex_);
                ev = me->events_;
            }
            return ev;
        };
    }

    AdSimulation& sim_;
    const std::string unit_;
    Events events_;
};

// An ad object loaded by request: each load is answered after the latency with a fill draw,
// unless a newer load answers instead.
template <typename Interface, typename Events>
class AdSimulation::LoadingAd : public SimulatedAd<Interface, Events> {
public:
    using SimulatedAd<Interface, Events>::SimulatedAd;
    void loadAd(const AdRequest&) override {
        std::lock_guard lock(this->sim_.mutex_);
        if (destroyed_) return;
        // Numbers the load so that its answer can tell whether it is still the newest. With a
        // latency of 1, loads at 0 and 0.5 give request 1 at time 1, which finds requests_ at 2
        // and returns, and request 2 at 1.5, which answers.
        const uint64_t request = ++requests_;
        this->sim_.scheduleLocked(this->sim_.config_.loadLatency, [self = this->weak_from_this(), request] {
            auto me = std::static_pointer_cast<LoadingAd>(self.lock());
            if (!me) return;
            Events ev;
            bool filled;
            {
                std::lock_guard lock(me->sim_.mutex_);
                if (me->destroyed_ || request != me->requests_) return;
                filled = me->sim_.fillsLocked(me->unit_, false);
                // A load without fill also clears an ad that an earlier load had left ready.
                me->loaded_ = filled;
                ev = me->events_;
            }
            // Raised after the inner block has released the lock, since a handler may well call
            // show() or loadAd() on this same ad.
            if (filled) raise(ev.loaded);
            else raise(ev.failedToLoad, kNoFill);
        });
    }

protected:
    uint64_t requests_ = 0;
    bool loaded_ = false;
    bool destroyed_ = false;
};

class AdSimulation::Interstitial : public LoadingAd<InterstitialAd, InterstitialEvents> {
public:
    using LoadingAd::LoadingAd;
    bool isLoaded() const override {
        std::lock_guard lock(sim_.mutex_);
        return loaded_ && !destroyed_;
    }
    void show() override {
        std::lock_guard lock(sim_.mutex_);
        if (!loaded_ || destroyed_) return;
        auto events = eventsLater();
        // When another ad holds the screen, nothing is raised and loaded_ stays true, so show()
        // can be tried again later.
        if (!sim_.showLocked(ScreenAdKind::Interstitial, unit_, sim_.config_.showSeconds,
                             [events](bool) { raise(events().closed); }))
            return;
        // One load pays for one showing; the next needs a new loadAd().
        loaded_ = false;
        // Queued because the lock is held here. Its due time is not later than that of the close
        // and its order number is lower, so opening is raised before closed.
        sim_.scheduleLocked(0, [events] { raise(events().opening); });
    }
    void destroy() override {
        std::lock_guard lock(sim_.mutex_);
        // Load answers still in the queue see this flag and end silently. An ad already on screen
        // stays there and still raises closed if the object is alive.
        destroyed_ = true;
        loaded_ = false;
    }
};

class AdSimulation::Banner : public LoadingAd<BannerView, BannerEvents> {
public:
    Banner(AdSimulation& sim, std::string unit, BannerSize size, AdPosition position)
        : LoadingAd(sim, std::move(unit)), size_(size), position_(position) {}
    void show() override {
        std::lock_guard lock(sim_.mutex_);
        visible_ = true;
    }
    void hide() override {
        std::lock_guard lock(sim_.mutex_);
        visible_ = false;
    }
    void setPosition(AdPosition position) override {
        std::lock_guard lock(sim_.mutex_);
        position_ = position;
    }
    // Caller holds the simulation's lock.
    std::optional<ScreenBanner> screenLocked() const {
        // A banner starts hidden and is reported only after show(). One that is visible but has no
        // content yet is reported too, with loaded false.
        if (!visible_) return std::nullopt;
        return ScreenBanner{unit_, size_, position_, loaded_};
    }

private:
    const BannerSize size_;
    AdPosition position_;
    bool visible_ = false;
};

class AdSimulation::Rewarded : public LoadingAd<RewardedAd, RewardedEvents> {
public:
    using LoadingAd::LoadingAd;
    bool isLoaded() const override {
        std::lock_guard lock(sim_.mutex_);
        return loaded_;
    }
    void show() override {
        std::lock_guard lock(sim_.mutex_);
        auto events = eventsLater();
        const bool ready = loaded_;
        // The readiness test comes first, so an ad that is not loaded never takes the screen. Once
        // the ad is shown, the reward is raised before closed, and an ad closed early raises
        // closed alone.
        if (!ready || !sim_.showLocked(ScreenAdKind::Rewarded, unit_, sim_.config_.showSeconds, [events](bool watched) {
                RewardedEvents ev = events();
                if (watched) raise(ev.earnedReward);
                raise(ev.closed);
            })) {
            // Unlike the interstitial, a refused show is answered with an event. An ad refused
            // because the screen was taken stays loaded.
            sim_.scheduleLocked(0, [events, ready] {
                raise(events().failedToShow, AdError{ready ? "An ad is already showing" : "The ad is not ready"});
            });
            return;
        }
        loaded_ = false;
        sim_.scheduleLocked(0, [events] { raise(events().opening); });
    }
};

// Made only by a load that was filled, so it has no loading state, just a flag that limits it to
// one showing.
class AdSimulation::RewardedInterstitial : public SimulatedAd<RewardedInterstitialAd, RewardedInterstitialEvents> {
public:
    using SimulatedAd::SimulatedAd;
    void show(std::function<void()> earnedReward) override {
        std::lock_guard lock(sim_.mutex_);
        auto events = eventsLater();
        const bool paidFirst = sim_.config_.paidBeforeDismiss;
        // With paidBeforeDismiss a watched ad raises reward, paid, dismissed; without it reward,
        // dismissed, paid. The paid event comes even when the ad was closed early. earnedReward is
        // held by the entry itself, so it is raised even if the ad object is gone by then.
        if (used_ || !sim_.showLocked(ScreenAdKind::RewardedInterstitial, unit_, sim_.config_.showSeconds,
                                      [events, earnedReward, paidFirst](bool watched) {
                                          RewardedInterstitialEvents ev = events();
                                          if (watched) raise(earnedReward);
                                          if (paidFirst) raise(ev.paid);
                                          raise(ev.dismissed);
                                          if (!paidFirst) raise(ev.paid);
                                      })) {
            const bool used = used_;
            sim_.scheduleLocked(0, [events, used] {
                raise(events().failedToPresent,
                      AdError{used ? "The ad was shown already" : "An ad is already showing"});
            });
            return;
        }
        // Set only once the ad is on screen, so a show refused because of another ad can be
        // repeated.
        used_ = true;
        sim_.scheduleLocked(0, [events] { raise(events().presented); });
    }

private:
    bool used_ = false;
};

// ---- the two networks -----------------------------------------------------------------------

class AdSimulation::Primary : public PrimaryAdNetwork {
public:
    explicit Primary(AdSimulation& sim) : sim_(sim) {}
    void initialize(std::function<void(const AdapterStatusMap&)> onComplete) override {
        AdapterStatusMap map = sim_.config_.adapters;
        // A failed initialization still completes: the handler gets the same adapter names, each
        // marked NotReady.
        if (sim_.config_.initializeFails)
            for (auto& [name, state] : map) state = AdapterState::NotReady;
        std::lock_guard lock(sim_.mutex_);
        sim_.scheduleLocked(sim_.config_.initializeDelay,
                            [onComplete = std::move(onComplete), map] { raise(onComplete, map); });
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override {
        return std::make_shared<Interstitial>(sim_, unitId);
    }
    std::shared_ptr<BannerView> createBanner(const std::string& unitId, BannerSize size, AdPosition position) override {
        auto banner = std::make_shared<Banner>(sim_, unitId, size, position);
        std::lock_guard lock(sim_.mutex_);
        // The list holds the banner strongly, so it stays drawable after the game drops its
        // pointer. The other ad objects are held by the game alone, and their pending load answers
        // lapse with them.
        sim_.banners_.push_back(banner);
        return banner;
    }
    std::shared_ptr<RewardedAd> createRewarded(const std::string& unitId) override {
        return std::make_shared<Rewarded>(sim_, unitId);
    }
    void loadRewardedInterstitial(const std::string& unitId, const AdRequest&,
                                  RewardedInterstitialLoadResult result) override {
        std::lock_guard lock(sim_.mutex_);
        // Capturing this is sound because the network lives as long as the simulation that owns
        // the queue. The ad object is created only when the fill succeeds; otherwise the result
        // gets a null ad and the error.
        sim_.scheduleLocked(sim_.config_.loadLatency, [this, unitId, result = std::move(result)] {
            bool filled;
            {
                std::lock_guard lock(sim_.mutex_);
                filled = sim_.fillsLocked(unitId, false);
            }
            if (filled) raise(result, std::make_shared<RewardedInterstitial>(sim_, unitId), std::nullopt);
            else raise(result, nullptr, std::optional<AdError>(kNoFill));
        });
    }
    Executor& executor() override { return sim_.executor_; }

private:
    AdSimulation& sim_;
};

class AdSimulation::Secondary : public SecondaryAdNetwork {
public:
    explicit Secondary(AdSimulation& sim) : sim_(sim) {}
    void initialize(const std::string&, bool, std::weak_ptr<SecondaryInitListener> listener) override {
        std::lock_guard lock(sim_.mutex_);
        const bool fails = sim_.config_.secondaryInitializeFails;
        sim_.scheduleLocked(sim_.config_.secondaryInitializeDelay, [this, listener, fails] {
            {
                std::lock_guard lock(sim_.mutex_);
                // Set when the delay is over, before the listener is told, and also when the
                // listener no longer exists.
                initialized_ = !fails;
            }
            sim_.deliverOnMainThread([listener, fails] {
                auto l = listener.lock();
                if (!l) return;
                if (fails) l->OnInitializationFailed(SecondaryInitError::Internal, "simulated initialization failure");
                else l->OnInitializationComplete();
            });
        });
    }
    void load(const std::string& placement, std::weak_ptr<SecondaryLoadListener> listener) override {
        std::lock_guard lock(sim_.mutex_);
        sim_.scheduleLocked(sim_.config_.secondaryLoadLatency, [this, placement, listener] {
            bool ready, filled = false;
            {
                std::lock_guard lock(sim_.mutex_);
                // Readiness is judged when the answer falls due, not when the load was asked for.
                // With an initialization delay of 1 and a load latency of 2, a load requested
                // together with initialize is answered at 2 and finds the network ready.
                ready = initialized_;
                // An uninitialized network takes no fill draw, so such a failure does not shift
                // the random sequence of later loads.
                if (ready) filled = sim_.fillsLocked(placement, true);
                if (filled) loaded_.insert(placement);
            }
            sim_.deliverOnMainThread([listener, placement, ready, filled] {
                auto l = listener.lock();
                if (!l) return;
                if (filled) l->OnAdsAdLoaded(placement);
                else if (!ready) l->OnAdsFailedToLoad(placement, SecondaryLoadError::Initialize, "not initialized");
                else l->OnAdsFailedToLoad(placement, SecondaryLoadError::NoFill, "No fill");
            });
        });
    }
    void show(const std::string& placement, std::weak_ptr<SecondaryShowListener> listener) override {
        std::lock_guard lock(sim_.mutex_);
        // Has to be called from a queued entry, not directly from show(): without the thread,
        // deliverOnMainThread calls the listener at once, and a listener that called back in would
        // meet the lock held here.
        auto deliver = [this, listener](std::function<void(SecondaryShowListener&)> call) {
            sim_.deliverOnMainThread([listener, call] {
                if (auto l = listener.lock()) call(*l);
            });
        };
        if (!loaded_.contains(placement)) {
            sim_.scheduleLocked(0, [deliver, placement] {
                deliver([placement](SecondaryShowListener& l) {
                    l.OnAdsShowFailure(placement, SecondaryShowError::NotReady, "Placement not ready");
                });
            });
            return;
        }
        const ShowCompletionState completion = sim_.config_.showCompletion;
        if (!sim_.showLocked(ScreenAdKind::SecondaryPlacement, placement, sim_.config_.secondaryShowSeconds,
                             [deliver, placement, completion](bool watched) {
                                 // The configured completion state applies only to an ad watched
                                 // to its end; an early close reports Skipped.
                                 const ShowCompletionState state = watched ? completion : ShowCompletionState::Skipped;
                                 deliver([placement, state](SecondaryShowListener& l) {
                                     l.OnAdsShowComplete(placement, state);
                                 });
                             })) {
            sim_.scheduleLocked(0, [deliver, placement] {
                deliver([placement](SecondaryShowListener& l) {
                    l.OnAdsShowFailure(placement, SecondaryShowError::AlreadyShowing, "An ad is already showing");
                });
            });
            return;
        }
        // Removed only after the ad got the screen, so the AlreadyShowing failure leaves the
        // placement ready. Being a set, loaded_ counts two filled loads of one placement as one
        // showing.
        loaded_.erase(placement);
        sim_.scheduleLocked(0, [deliver, placement] {
            deliver([placement](SecondaryShowListener& l) { l.OnAdsShowStart(placement); });
        });
    }

private:
    AdSimulation& sim_;
    bool initialized_ = false;
    std::set<std::string> loaded_;
};

// ---- the simulation -------------------------------------------------------------------------

AdSimulation::AdSimulation(Executor& executor, AdSimulationConfig config, bool autoClose)
    : executor_(executor), config_(std::move(config)), autoClose_(autoClose), fillDraws_(config_.seed) {
    primary_ = std::make_unique<Primary>(*this);
    secondary_ = std::make_unique<Secondary>(*this);
}

AdSimulation::~AdSimulation() {
    // The thread is stopped and joined before any member is destroyed, since pump uses them all. A
    // notification that misses the wait costs no more than its 10 ms timeout. Entries still queued
    // are dropped without being raised.
    stop_ = true;
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

PrimaryAdNetwork& AdSimulation::primary() { return *primary_; }
SecondaryAdNetwork& AdSimulation::secondary() { return *secondary_; }

void AdSimulation::scheduleLocked(double delay, std::function<void()> raise) {
    // The due time counts from the clock as of the last pump: with now_ at 3, a delay of 0.5 is
    // due at 3.5. The order number separates entries due at the same time.
    due_.push_back({now_ + delay, nextOrder_++, std::move(raise)});
}

bool AdSimulation::fillsLocked(const std::string& unit, bool secondary) {
    auto changed = fillChanges_.find(unit);
    // A fill set by setFill wins over the configured one, except when the configuration was
    // refused.
    const double p =
        changed != fillChanges_.end() && !config_.refused ? changed->second : config_.fillOf(unit, secondary);
    // Certain outcomes use up no random number. For a fill of 0.3, a draw of 0.25 fills and one of
    // 0.3 does not.
    if (p >= 1) return true;
    if (p <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(fillDraws_) < p;
}

bool AdSimulation::showLocked(ScreenAdKind kind, const std::string& unit, double seconds,
                              std::function<void(bool)> close) {
    if (showing_) return false;
    // An ad shown at 12 for 5 seconds has closesAt 17. The slot stays taken until pump or
    // closeShowingAd resets it.
    showing_ = Showing{ScreenAd{kind, unit, now_, now_ + seconds}, std::move(close)};
    return true;
}

void AdSimulation::deliverOnMainThread(std::function<void()> call) {
    // Without the thread the call runs at once on whichever thread pumps, so the caller must not
    // hold mutex_.
    if (threaded_) executor_.post(std::move(call));
    else call();
}

void AdSimulation::pump(double now) {
    std::vector<Due> ready;
    {
        std::lock_guard lock(mutex_);
        // A time earlier than the present one leaves the clock where it is.
        now_ = std::max(now_, now);
        if (autoClose_ && showing_ && showing_->ad.closesAt <= now_) {
            // Due like any callback raised now, after what was asked before it.
            scheduleLocked(0, [close = std::move(showing_->close)] { close(true); });
            showing_.reset();
        }
        // Entries not yet due stay in front and the due ones are moved off the tail.
        auto split = std::stable_partition(due_.begin(), due_.end(), [&](const Due& d) { return d.at > now_; });
        ready.assign(std::make_move_iterator(split), std::make_move_iterator(due_.end()));
        due_.erase(split, due_.end());
    }
    // The close of an ad takes the new clock as its due time, not closesAt. In a jump from 0 to
    // 10, an ad ending at 5 closes after a load due at 7 has been answered.
    std::sort(ready.begin(), ready.end(),
              [](const Due& a, const Due& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    // Anything these callbacks schedule, even with no delay, waits in due_ for the next pump.
    for (Due& d : ready) d.raise();
}

void AdSimulation::startThread() {
    if (thread_.joinable()) return;
    // Set before the thread starts, so its first secondary callbacks are already posted to the
    // executor.
    threaded_ = true;
    thread_ = std::thread([this] {
        const auto start = std::chrono::steady_clock::now();
        std::mutex sleepMutex;
        // This mutex guards nothing; it exists because the condition variable needs a lock to wait
        // on.
        std::unique_lock sleep(sleepMutex);
        while (!stop_) {
            pump(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            wake_.wait_for(sleep, std::chrono::milliseconds(10));
        }
    });
}

double AdSimulation::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::optional<ScreenAd> AdSimulation::showingAd() const {
    std::lock_guard lock(mutex_);
    if (!showing_) return std::nullopt;
    return showing_->ad;
}

std::vector<ScreenBanner> AdSimulation::visibleBanners() const {
    std::lock_guard lock(mutex_);
    std::vector<ScreenBanner> out;
    for (const auto& b : banners_)
        if (auto s = b->screenLocked()) out.push_back(*s);
    return out;
}

Rect bannerRect(BannerSize size, AdPosition position) {
    // Every size but the medium rectangle is drawn as 320 x 50. On the 1280 x 720 screen, Bottom
    // gives x = (1280 - 320) / 2 = 480 and y = 720 - 50 = 670.
    const float w = size == BannerSize::MediumRectangle ? 300 : 320;
    const float h = size == BannerSize::MediumRectangle ? 250 : 50;
    const float left = 0, centre = (kReferenceWidth - w) / 2, right = kReferenceWidth - w;
    const float top = 0, middle = (kReferenceHeight - h) / 2, bottom = kReferenceHeight - h;
    switch (position) {
        case AdPosition::Top: return {centre, top, w, h};
        case AdPosition::Bottom: return {centre, bottom, w, h};
        case AdPosition::TopLeft: return {left, top, w, h};
        case AdPosition::TopRight: return {right, top, w, h};
        case AdPosition::BottomLeft: return {left, bottom, w, h};
        case AdPosition::BottomRight: return {right, bottom, w, h};
        case AdPosition::Center: return {centre, middle, w, h};
    }
    return {centre, top, w, h};
}

void AdSimulation::publish(Overlays& overlays) {
    // Works one way: publish does not turn automatic closing on again if the button later stops
    // being drawn.
    if (overlays.closeDrawn()) autoClose_ = false;
    overlays.panel.reset();
    if (std::optional<ScreenAd> ad = showingAd()) {
        OverlayPanel panel;
        panel.title = fmt::format("Test ad: {} ({})", screenAdKindName(ad->kind), ad->unit);
        // An ad that waits for its close button can outlast its time: with closesAt 17 and the
        // clock at 20 this gives 0, not -3.
        panel.secondsLeft = std::max(0.0, ad->closesAt - now());
        // The action holds a plain pointer to the simulation, so the panel must not be used after
        // it is destroyed.
        panel.close = [this] { closeShowingAd(); };
        overlays.panel = std::move(panel);
    }
    overlays.boxes.clear();
    for (const ScreenBanner& b : visibleBanners()) {
        const char* size = b.size == BannerSize::MediumRectangle ? "medium rectangle" : "banner";
        overlays.boxes.push_back(
            OverlayBox{fmt::format("Test ad: {} ({})", size, b.unit), bannerRect(b.size, b.position), b.loaded});
    }
}

void AdSimulation::closeShowingAd() {
    std::lock_guard lock(mutex_);
    if (!showing_) return;
    // Judged now, not when the close entry runs. For closesAt 17, closing at 14 counts as
    // unwatched, so a rewarded ad gives no reward.
    const bool watched = now_ >= showing_->ad.closesAt;
    scheduleLocked(0, [close = std::move(showing_->close), watched] { close(watched); });
    // The screen is free at once. An ad shown before the next pump still opens after this one's
    // close events, because its entry is queued later.
    showing_.reset();
}

void AdSimulation::setFill(const std::string& unit, double probability) {
    std::lock_guard lock(mutex_);
    // Loads already waiting are affected too, as the fill is looked up when their answer falls
    // due.
    fillChanges_[unit] = probability;
}

}  // namespace pb
