/*
 * Each double implements one service interface and puts what it is given into public members that
 * a test can inspect. Callbacks are stored instead of run, so nothing completes until the test
 * invokes them.
 */
#pragma once
// Doubles of the device's services for tests: each records what it was asked, and the test
// answers (a rate result, a fetch) when it chooses.
#include "platform/device/Fetcher.h"
#include "platform/device/LocalNotifications.h"
#include "platform/device/PhoneBridge.h"
#include "platform/device/RatePopup.h"
#include "platform/device/ShareSheet.h"

#include <map>
#include <set>
#include <utility>

namespace pb {

// Holds one callback at a time: a second show replaces an unanswered one, while shown keeps both
// requests.
class TestRatePopup : public RatePopup {
public:
    struct Shown {
        std::string title, message, rateLink;
    };
    void show(const std::string& title, const std::string& message, const std::string& rateLink, Done done) override {
        shown.push_back({title, message, rateLink});
        pending = std::move(done);
    }
    void answer(RateResult r) {
        // The callback is taken out of pending before it runs, so it may call show again without
        // its new callback being lost, and a second answer does nothing.
        if (pending) std::exchange(pending, {})(r);
    }
    std::vector<Shown> shown;
    Done pending;
};

class TestShareSheet : public ShareSheet {
public:
    void share(const ShareRequest& r) override { shared.push_back(r); }
    std::vector<ShareRequest> shared;
};

// Scheduling the same id twice leaves two entries here, where the desktop one replaces the first.
// Ids start at 1 and keep rising after cancelAll.
class TestNotifications : public LocalNotifications {
public:
    int nextId() override { return ++lastId; }
    void schedule(int id, const std::string& title, const std::string& text, double delaySeconds,
                  const std::string& sound, const std::string& icon) override {
        list.push_back({id, title, text, delaySeconds, sound, icon});  // due holds the delay
    }
    void cancelAll() override {
        ++cancels;
        list.clear();
    }
    std::vector<LocalNotification> pending() const override { return list; }
    std::vector<LocalNotification> list;
    int lastId = 0;
    int cancels = 0;
};

class TestPhoneBridge : public PhoneBridge {
public:
    struct Call {
        std::string className, method;
        std::vector<std::string> args;
    };
    std::string call(const std::string& cls, const std::string& method, const std::vector<std::string>& args) override {
        calls_.push_back({cls, method});
        // Keeps the arguments as well, which calls_ leaves out. Both lists are filled before the
        // throw below, so refused calls are recorded.
        full.push_back({cls, method, args});
        // throwOn and answers are looked up by method name alone, whatever the class; a method in
        // neither answers "handle".
        if (throwOn.count(method)) throw BridgeError("refused " + method);
        auto it = answers.find(method);
        return it == answers.end() ? "handle" : it->second;
    }
    void release(const std::string& cls) override { released.push_back(cls); }
    const std::vector<BridgeCall>& calls() const override { return calls_; }

    std::vector<Call> full;
    std::vector<std::string> released;
    std::set<std::string> throwOn;
    std::map<std::string, std::string> answers;

private:
    std::vector<BridgeCall> calls_;
};

// The test completes a fetch by calling the second member of a stored pair.
class TestFetcher : public Fetcher {
public:
    void fetchText(const std::string& url, TextDone done) override { texts.emplace_back(url, std::move(done)); }
    void fetchPicture(const std::string& url, PictureDone done) override {
        pictures.emplace_back(url, std::move(done));
    }
    std::vector<std::pair<std::string, TextDone>> texts;
    std::vector<std::pair<std::string, PictureDone>> pictures;
};

}  // namespace pb
