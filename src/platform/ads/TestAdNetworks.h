/*
 * Stands in for both ad networks by storing what each call hands over and completing nothing by
 * itself. The primary network passes its log on to the objects it creates and keeps them in
 * vectors, so a test can find one with latest(), set its flags and invoke its handlers. Give both
 * networks the same log and the order of calls across them can be read from one vector. The
 * secondary network keeps just the newest listener of each kind, and weakly.
 */
#pragma once
// Ad networks for tests: every call is recorded in one shared log ("load UNIT", "show UNIT",
// "secondary load PLACEMENT", ...), and a test raises each callback by hand through the
// recorded objects, handlers and listeners.
#include "platform/ads/PrimaryAdNetwork.h"
#include "platform/ads/SecondaryAdNetwork.h"

#include <memory>
#include <string>
#include <vector>

namespace pb {

using TestAdLog = std::shared_ptr<std::vector<std::string>>;

class TestInterstitial : public InterstitialAd {
public:
    // The log must not be null, since the calls write through it unchecked.
    TestInterstitial(std::string unit, TestAdLog log) : unit(std::move(unit)), log(std::move(log)) {}
    const std::string& unitId() const override { return unit; }
    // Replaces the whole set. A handler the game left out is an empty std::function, and calling
    // that throws, so a test should raise only those that were set.
    void setEvents(InterstitialEvents e) override { events = std::move(e); }
    void loadAd(const AdRequest&) override { log->push_back("load " + unit); }
    bool isLoaded() const override { return loaded; }
    void show() override { log->push_back("show " + unit); }
    void destroy() override {
        destroyed = true;
        log->push_back("destroy " + unit);
    }
    std::string unit;
    TestAdLog log;
    InterstitialEvents events;
    // No method here changes this. A test sets it by hand before raising events.loaded if the game
    // will ask isLoaded().
    bool loaded = false;
    // Only notes the call: the object stays alive in the network's vector and can still be
    // inspected.
    bool destroyed = false;
};

class TestBanner : public BannerView {
public:
    // The starting position is stored without a log entry; only later moves are logged. The banner
    // counts as hidden until show() is called.
    TestBanner(std::string unit, BannerSize size, AdPosition position, TestAdLog log)
        : unit(std::move(unit)), size(size), position(position), log(std::move(log)) {}
    const std::string& unitId() const override { return unit; }
    void setEvents(BannerEvents e) override { events = std::move(e); }
    void loadAd(const AdRequest&) override { log->push_back("load " + unit); }
    void show() override {
        visible = true;
        log->push_back("show " + unit);
    }
    void hide() override {
        visible = false;
        log->push_back("hide " + unit);
    }
    void setPosition(AdPosition p) override {
        position = p;
        // Gives entries such as "position banner-1 TopLeft".
        log->push_back(std::string("position ") + unit + " " + adPositionName(p));
    }
    std::string unit;
    BannerSize size;
    AdPosition position;
    TestAdLog log;
    BannerEvents events;
    bool visible = false;
};

class TestRewarded : public RewardedAd {
public:
    TestRewarded(std::string unit, TestAdLog log) : unit(std::move(unit)), log(std::move(log)) {}
    const std::string& unitId() const override { return unit; }
    void setEvents(RewardedEvents e) override { events = std::move(e); }
    void loadAd(const AdRequest&) override { log->push_back("load " + unit); }
    bool isLoaded() const override { return loaded; }
    // Grants no reward and closes nothing. The test raises opening, earnedReward and closed
    // itself, in the order it wants to try.
    void show() override { log->push_back("show " + unit); }
    std::string unit;
    TestAdLog log;
    RewardedEvents events;
    bool loaded = false;
};

// The network below never makes one of these. A test builds it and passes it to the result
// callback of a recorded load.
class TestRewardedInterstitial : public RewardedInterstitialAd {
public:
    TestRewardedInterstitial(std::string unit, TestAdLog log) : unit(std::move(unit)), log(std::move(log)) {}
    const std::string& unitId() const override { return unit; }
    void setEvents(RewardedInterstitialEvents e) override { events = std::move(e); }
    void show(std::function<void()> earned) override {
        // Kept instead of called, so the test decides if and when the reward is earned. A second
        // show replaces it.
        earnedReward = std::move(earned);
        log->push_back("show " + unit);
    }
    std::string unit;
    TestAdLog log;
    RewardedInterstitialEvents events;
    std::function<void()> earnedReward;  // what the game passed to show
};

class TestPrimaryAdNetwork : public PrimaryAdNetwork {
public:
    // The executor is held by reference and must outlive this network.
    TestPrimaryAdNetwork(Executor& executor, TestAdLog log) : log(std::move(log)), executor_(executor) {}

    void initialize(std::function<void(const AdapterStatusMap&)> onComplete) override {
        log->push_back("initialize");
        // Completion waits until the test calls this with an adapter map of its choice. A second
        // initialize replaces the callback.
        initialized = std::move(onComplete);
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unit) override {
        log->push_back("create interstitial " + unit);
        // The vector and the caller share one object, so flags and handlers changed on either side
        // are seen by both.
        interstitials.push_back(std::make_shared<TestInterstitial>(unit, log));
        return interstitials.back();
    }
    std::shared_ptr<BannerView> createBanner(const std::string& unit, BannerSize size, AdPosition position) override {
        log->push_back("create banner " + unit);
        banners.push_back(std::make_shared<TestBanner>(unit, size, position, log));
        return banners.back();
    }
    std::shared_ptr<RewardedAd> createRewarded(const std::string& unit) override {
        log->push_back("create rewarded " + unit);
        rewardeds.push_back(std::make_shared<TestRewarded>(unit, log));
        return rewardeds.back();
    }
    void loadRewardedInterstitial(const std::string& unit, const AdRequest&,
                                  RewardedInterstitialLoadResult result) override {
        log->push_back("load " + unit);
        // Each request gets its own entry, even for a repeated unit, so several loads can be
        // answered separately and in any order.
        rewardedInterstitialLoads.push_back({unit, std::move(result)});
    }
    Executor& executor() override { return executor_; }

    // The newest object made for a unit, or null.
    template <typename T>
    static std::shared_ptr<T> latest(const std::vector<std::shared_ptr<T>>& made, const std::string& unit) {
        // Searches from the back: after creating "a", "b" and "a" again, asking for "a" gives the
        // third object.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if ((*it)->unit == unit) return *it;
        return nullptr;
    }

    struct RewardedInterstitialLoad {
        std::string unit;
        // Call it with an ad and no error, or with a null ad and an error.
        RewardedInterstitialLoadResult result;
    };

    TestAdLog log;
    std::function<void(const AdapterStatusMap&)> initialized;
    std::vector<std::shared_ptr<TestInterstitial>> interstitials;
    std::vector<std::shared_ptr<TestBanner>> banners;
    std::vector<std::shared_ptr<TestRewarded>> rewardeds;
    std::vector<RewardedInterstitialLoad> rewardedInterstitialLoads;

private:
    Executor& executor_;
};

class TestSecondaryAdNetwork : public SecondaryAdNetwork {
public:
    explicit TestSecondaryAdNetwork(TestAdLog log) : log(std::move(log)) {}

    void initialize(const std::string& gameId, bool testMode, std::weak_ptr<SecondaryInitListener> listener) override {
        log->push_back("secondary initialize " + gameId + (testMode ? " test" : ""));
        initListener = std::move(listener);
    }
    void load(const std::string& placement, std::weak_ptr<SecondaryLoadListener> listener) override {
        // expired() is also true for a weak pointer that never had an object, so a null listener
        // logs no suffix. This must come before the move below, which empties the parameter.
        log->push_back("secondary load " + placement + (listener.expired() ? "" : " with listener"));
        loadListener = std::move(listener);
    }
    void show(const std::string& placement, std::weak_ptr<SecondaryShowListener> listener) override {
        log->push_back("secondary show " + placement);
        showListener = std::move(listener);
    }

    TestAdLog log;
    // Does not keep the listener alive. A test has to lock() it and may get null if the game has
    // let it go.
    std::weak_ptr<SecondaryInitListener> initListener;
    std::weak_ptr<SecondaryLoadListener> loadListener;  // the latest given
    std::weak_ptr<SecondaryShowListener> showListener;
};

}  // namespace pb
