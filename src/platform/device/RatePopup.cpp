/*
 * Asks for a rating through a dialog in a window, or takes the answer from a setting when
 * headless. Both ways end in a RateResult, open the store link only for Rated, and then report to
 * the caller's callback, which may be empty. The two text functions convert between results and
 * the words used in the setting and the log.
 */
#include "platform/device/RatePopup.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/DeviceDialogs.h"

namespace pb {

const char* rateResultName(RateResult r) {
    switch (r) {
        case RateResult::Rated: return "rated";
        case RateResult::Declined: return "declined";
        case RateResult::RemindLater: return "later";
    }
    return "declined";
}

// Tries each result's own name, so the two directions cannot drift apart. The match is exact:
// "later" gives RemindLater, while "Later" gives nullopt.
std::optional<RateResult> rateResultFromText(std::string_view text) {
    for (RateResult r : {RateResult::Rated, RateResult::Declined, RateResult::RemindLater})
        if (text == rateResultName(r)) return r;
    return std::nullopt;
}

namespace {

class DesktopRatePopup : public RatePopup {
public:
    explicit DesktopRatePopup(Engine& engine) : engine_(engine) {}

    void show(const std::string& title, const std::string& message, const std::string& rateLink, Done done) override {
        if (!engine_.config().headless) {
            engine_.module<DeviceDialogs>().open({title,
                                                  message,
                                                  {"Rate", "Remind me later", "No, thanks"},
                                                  [this, rateLink, done = std::move(done)](size_t button) {
                                                      // The index follows the order of the labels above: 0
                                                      // rates, 1 reminds later, and any other value
                                                      // declines. Reordering the labels means changing
                                                      // this mapping.
                                                      const RateResult r = button == 0   ? RateResult::Rated
                                                                           : button == 1 ? RateResult::RemindLater
                                                                                         : RateResult::Declined;
                                                      if (r == RateResult::Rated) device(engine_).openLink(rateLink);
                                                      if (done) done(r);
                                                  }});
            return;
        }
        RateResult result = RateResult::Declined;
        if (auto text = engine_.settings().get("device.rate_result")) {
            if (auto parsed = rateResultFromText(*text)) result = *parsed;
            else logf("device.rate_result: expected rated, declined or later, got \"{}\"; declining", printable(*text));
        }
        logf("rate pop-up \"{}\" -> {}", printable(title), rateResultName(result));
        if (result == RateResult::Rated) device(engine_).openLink(rateLink);
        // Posted to the executor instead of called here, so the callback does not run inside show.
        if (done) engine_.executor().post([done = std::move(done), result] { done(result); });
    }

private:
    Engine& engine_;
};

}  // namespace

std::unique_ptr<RatePopup> RatePopup::makeDesktop(Engine& engine) { return std::make_unique<DesktopRatePopup>(engine); }

}  // namespace pb
