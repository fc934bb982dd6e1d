#pragma once
// The primary ad network as the game needs it: initialisation with an adapter map, four kinds of
// ad object with their events, and a main-thread executor. Events may be raised on a network
// thread; a handler that touches game state posts its work to executor().
#include "platform/ads/AdTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pb {

class Executor;

// Handlers are attached as one set per object: attaching again replaces the earlier set, so a
// tier bound on every load hears each event once.
struct InterstitialEvents {
    std::function<void()> loaded;
    std::function<void(const AdError&)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual const std::string& unitId() const = 0;
    virtual void setEvents(InterstitialEvents events) = 0;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

struct BannerEvents {
    std::function<void()> loaded;
    std::function<void(const AdError&)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual const std::string& unitId() const = 0;
    virtual void setEvents(BannerEvents events) = 0;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setPosition(AdPosition position) = 0;
};

struct RewardedEvents {
    std::function<void()> loaded;
    std::function<void(const AdError&)> failedToLoad;
    std::function<void()> opening;
    std::function<void(const AdError&)> failedToShow;
    std::function<void()> earnedReward;
    std::function<void()> closed;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual const std::string& unitId() const = 0;
    virtual void setEvents(RewardedEvents events) = 0;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

struct RewardedInterstitialEvents {
    std::function<void(const AdError&)> failedToPresent;
    std::function<void()> presented;
    std::function<void()> dismissed;
    std::function<void()> paid;
};

class RewardedInterstitialAd {
public:
    virtual ~RewardedInterstitialAd() = default;
    virtual const std::string& unitId() const = 0;
    virtual void setEvents(RewardedInterstitialEvents events) = 0;
    virtual void show(std::function<void()> earnedReward) = 0;
};

// Either the loaded ad or the error, never both.
using RewardedInterstitialLoadResult =
    std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, const std::optional<AdError>& error)>;

class PrimaryAdNetwork {
public:
    virtual ~PrimaryAdNetwork() = default;
    virtual void initialize(std::function<void(const AdapterStatusMap&)> onComplete) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, BannerSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<RewardedAd> createRewarded(const std::string& unitId) = 0;
    virtual void loadRewardedInterstitial(const std::string& unitId, const AdRequest& request,
                                          RewardedInterstitialLoadResult result) = 0;
    // Runs an action during the next frame update, on the main thread.
    virtual Executor& executor() = 0;
};

}  // namespace pb
