/*
 * Turns dotted keys with text values into an AdSimulationConfig, or into nullopt and a one-line
 * error. loadAdSimulation checks the path, lets Settings read the file and passes its keys to
 * parseAdSimulation, which walks them once and sends faults to a Reader. Unit entries are gathered
 * on the side and joined after the walk, since a unit and its fill arrive as separate keys. fillOf
 * then answers from the finished config, with a default per network for units that have no fill of
 * their own.
 */
#include "platform/ads/AdSimulationConfig.h"

#include "engine/core/Settings.h"
#include "platform/device/DesktopDevice.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace pb {

namespace {

// The error text for an unknown format in parseAdSimulation spells this list out again, so a new
// format has to be added in both places.
constexpr std::array kFormats{"interstitial", "small_banner", "medium_banner", "rewarded_video",
                              "rewarded_interstitial"};
constexpr std::array kTiers{"High", "Medium", "Low", "Secondary"};

bool hasSecondary(std::string_view format) { return format == "interstitial" || format == "rewarded_video"; }

// The whole text must be one finite number: "0.5" gives 0.5, while "0.5s" leaves the s unread and
// "1e999" overflows to infinity, so both give nullopt.
std::optional<double> number(const std::string& text) {
    // Without this check "" would pass as 0, because strtod reads nothing and leaves end at the
    // start, which is also the end of the text.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<bool> boolean(const std::string& text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// Collects the first fault; later ones are not reported, so the line stays one line.
struct Reader {
    const std::string& label;
    std::string& error;
    bool failed = false;

    void fail(const std::string& key, const std::string& expected, const std::string& got) {
        if (failed) return;
        failed = true;
        error = "ads simulation: " + label + ": " + key + ": expected " + expected + ", got \"" + got + "\"";
    }
    void seconds(const std::string& key, const std::string& text, double& out) {
        auto v = number(text);
        // On a fault `out` keeps its earlier value, here and in the other readers.
        if (!v || *v < 0) return fail(key, "a number of seconds, at least 0", text);
        out = *v;
    }
    void flag(const std::string& key, const std::string& text, bool& out) {
        auto v = boolean(text);
        if (!v) return fail(key, "true or false", text);
        out = *v;
    }
    void fill(const std::string& key, const std::string& text, double& out) {
        // The words are tried before the number, so "true" gives 1, "false" gives 0, "0.3" gives
        // 0.3, and "1.5" is a fault.
        if (auto b = boolean(text)) {
            out = *b ? 1.0 : 0.0;
            return;
        }
        auto v = number(text);
        if (!v || *v < 0 || *v > 1) return fail(key, "true, false or a fill probability from 0 to 1", text);
        out = *v;
    }
};

template <size_t N>
bool oneOf(const std::array<const char*, N>& names, std::string_view s) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

}  // namespace

double AdSimulationConfig::fillOf(const std::string& unit, bool secondary) const {
    // Tested before the map, so a refused config gives 0 even for a unit that has its own fill.
    if (refused) return 0;
    auto it = fill.find(unit);
    if (it != fill.end()) return it->second;
    // Also the answer for a unit that is listed in the file without a fill key.
    return secondary ? secondaryDefaultFill : defaultFill;
}

std::optional<AdSimulationConfig> parseAdSimulation(const std::map<std::string, std::string, std::less<>>& keys,
                                                    const std::string& label, std::string& error) {
    AdSimulationConfig c;
    Reader r{label, error};
    // units.FORMAT.TIER.{unit,fill}, gathered first so that a fill may come before its unit.
    std::map<std::string, std::pair<std::string, std::optional<double>>> units;
    AdapterStatusMap adapters;  // the file's map replaces the default one
    for (const auto& [key, text] : keys) {
        // The map is sorted, so the fault reported is the first in key order, not necessarily the
        // first in the file.
        if (r.failed) break;
        if (key == "seed") {
            auto v = number(text);
            // The floor test turns away "1.5". The upper bound lies below 2^53, where a double
            // still holds each whole number exactly, and it keeps the cast to uint64_t in range.
            if (!v || *v < 0 || *v != std::floor(*v) || *v > 1e15) r.fail(key, "a whole number, at least 0", text);
            else c.seed = static_cast<uint64_t>(*v);
        } else if (key == "reachability") {
            c.reachability = reachabilityFromText(text);
            if (!c.reachability) r.fail(key, "wifi, carrier or none", text);
        } else if (key == "primary.initialize_delay") r.seconds(key, text, c.initializeDelay);
        else if (key == "primary.initialize_fails") r.flag(key, text, c.initializeFails);
        else if (key == "primary.load_latency") r.seconds(key, text, c.loadLatency);
        else if (key == "primary.show_seconds") r.seconds(key, text, c.showSeconds);
        else if (key == "primary.default_fill") r.fill(key, text, c.defaultFill);
        else if (key == "primary.paid") {
            if (text == "after_dismiss") c.paidBeforeDismiss = false;
            else if (text == "before_dismiss") c.paidBeforeDismiss = true;
            else r.fail(key, "after_dismiss or before_dismiss", text);
        } else if (key.starts_with("primary.adapters.")) {
            // The remainder is taken whole, so an adapter class name with dots in it stays in one
            // piece.
            const std::string name = key.substr(std::string_view("primary.adapters.").size());
            if (text == "Ready") adapters[name] = AdapterState::Ready;
            else if (text == "NotReady") adapters[name] = AdapterState::NotReady;
            else r.fail(key, "Ready or NotReady", text);
        } else if (key == "secondary.initialize_delay") r.seconds(key, text, c.secondaryInitializeDelay);
        else if (key == "secondary.initialize_fails") r.flag(key, text, c.secondaryInitializeFails);
        else if (key == "secondary.load_latency") r.seconds(key, text, c.secondaryLoadLatency);
        else if (key == "secondary.show_seconds") r.seconds(key, text, c.secondaryShowSeconds);
        else if (key == "secondary.default_fill") r.fill(key, text, c.secondaryDefaultFill);
        else if (key == "secondary.show_completion") {
            if (text == "completed") c.showCompletion = ShowCompletionState::Completed;
            else if (text == "skipped") c.showCompletion = ShowCompletionState::Skipped;
            else if (text == "undetermined") c.showCompletion = ShowCompletionState::Unknown;
            else r.fail(key, "completed, skipped or undetermined", text);
        } else if (key.starts_with("units.")) {
            // units.FORMAT.TIER.FIELD: formats and tiers hold no dots.
            const std::string rest = key.substr(6);
            // For "units.interstitial.High.fill" the rest is "interstitial.High.fill", a is 12 and
            // b is 17, which gives the tier 4 characters from 13 and the field from 18.
            const size_t a = rest.find('.');
            // With no first dot the second search is skipped, since npos + 1 wraps to 0 and would
            // search from the start again.
            const size_t b = a == std::string::npos ? a : rest.find('.', a + 1);
            const std::string format = rest.substr(0, a);
            if (!oneOf(kFormats, format)) {
                r.fail("units." + format,
                       "a format: interstitial, small_banner, medium_banner, rewarded_video or rewarded_interstitial",
                       format);
                break;
            }
            // A missing part becomes an empty string, which the checks below refuse.
            const std::string tier =
                a == std::string::npos ? "" : rest.substr(a + 1, b == std::string::npos ? b : b - a - 1);
            if (!oneOf(kTiers, tier) || (tier == "Secondary" && !hasSecondary(format))) {
                r.fail("units." + format + "." + tier,
                       hasSecondary(format) ? "a tier: High, Medium, Low or Secondary" : "a tier: High, Medium or Low",
                       tier);
                break;
            }
            const std::string field = b == std::string::npos ? "" : rest.substr(b + 1);
            // Creates the entry on first sight, whichever of the two fields comes first.
            auto& u = units[format + "." + tier];
            if (field == "unit") {
                if (text.empty()) r.fail(key, "a unit identifier", text);
                u.first = text;
            } else if (field == "fill") {
                double f = 1;
                r.fill(key, text, f);
                u.second = f;
            } else {
                r.fail(key, "unit or fill", field);
            }
        } else {
            r.fail(key, "a known key (seed, reachability, primary.*, secondary.*, units.FORMAT.TIER.*)", text);
        }
    }
    for (const auto& [name, u] : units) {
        if (r.failed) break;
        // Catches a tier that has a fill but never got a unit.
        if (u.first.empty()) {
            r.fail("units." + name + ".unit", "a unit identifier beside its fill", "");
            break;
        }
        c.units[name] = u.first;
        // Stored by unit identifier, not by tier, so two tiers naming the same unit share one
        // probability. If both give one, the later in key order stays: Low after High.
        if (u.second) c.fill[u.first] = *u.second;
    }
    if (r.failed) return std::nullopt;
    // With no adapter keys in the file, the default map from the struct remains.
    if (!adapters.empty()) c.adapters = std::move(adapters);
    return c;
}

std::optional<AdSimulationConfig> loadAdSimulation(const std::string& path, std::string& error) {
    std::error_code ec;
    // The error_code overload reports trouble as false instead of throwing. A directory is refused
    // here too.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "ads simulation: " + path + ": no such file (expected a TOML simulation file)";
        return std::nullopt;
    }
    Settings file;
    std::string why;
    if (!file.loadFile(path, why)) {
        error = "ads simulation: " + why;
        return std::nullopt;
    }
    return parseAdSimulation(file.all(), path, error);
}

}  // namespace pb
