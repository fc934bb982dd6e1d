#pragma once
// The native plugin's rate pop-up: a title, a message and the store link it rates through, and
// one of three results. On the desktop it is a dialog in a window; headless, the setting
// `device.rate_result` (rated, declined or later; declined when unset) answers, on the main thread
// in the next frame, as a phone's dialog answers some time after it was shown. Rating opens the
// link.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

class Engine;

enum class RateResult { Rated, Declined, RemindLater };
const char* rateResultName(RateResult r);
std::optional<RateResult> rateResultFromText(std::string_view text);

class RatePopup {
public:
    using Done = std::function<void(RateResult)>;
    virtual ~RatePopup() = default;
    virtual void show(const std::string& title, const std::string& message, const std::string& rateLink, Done done) = 0;
    static std::unique_ptr<RatePopup> makeDesktop(Engine& engine);
};

}  // namespace pb
