#pragma once
// What the desktop ad simulation does, read from the TOML file named by the setting
// `ads.simulation`. Every key is optional; an unknown one is refused.
//
//   seed = 1                          fill draws (for fills between 0 and 1)
//   reachability = "wifi"             wifi | carrier | none, handed to the device
//   [primary]
//   initialize_delay = 0.5            seconds until the adapter map arrives
//   initialize_fails = false          true: every adapter reports NotReady
//   load_latency = 0.25               seconds from a load request to its result
//   show_seconds = 2.0                headless: how long a full-screen ad stays before it closes
//   paid = "after_dismiss"            when a rewarded interstitial's paid event comes:
//                                     after_dismiss | before_dismiss
//   default_fill = 1.0                for units the file does not list
//   [primary.adapters]                adapter class name = "Ready" | "NotReady"
//   [secondary]                       initialize_delay, initialize_fails, load_latency,
//                                     show_seconds, default_fill as above, and
//   show_completion = "completed"     completed | skipped | undetermined
//   [units.FORMAT.TIER]               FORMAT: interstitial, small_banner, medium_banner,
//   unit = "sim-interstitial-high"    rewarded_video, rewarded_interstitial; TIER: High,
//   fill = true                       Medium, Low, and Secondary (a placement of the secondary
//                                     network) for interstitial and rewarded_video. fill is
//                                     true, false or a probability 0..1.
#include "platform/ads/AdTypes.h"
#include "platform/ads/SecondaryAdNetwork.h"
#include "platform/device/Device.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace pb {

struct AdSimulationConfig {
    uint64_t seed = 1;
    std::optional<Reachability> reachability;

    double initializeDelay = 0.5;
    bool initializeFails = false;
    AdapterStatusMap adapters{{"GoogleMobileAds.Api.MobileAds", AdapterState::Ready}};
    double loadLatency = 0.25;
    double showSeconds = 2.0;
    bool paidBeforeDismiss = false;
    double defaultFill = 1.0;

    double secondaryInitializeDelay = 0.5;
    bool secondaryInitializeFails = false;
    double secondaryLoadLatency = 0.25;
    double secondaryShowSeconds = 2.0;
    ShowCompletionState showCompletion = ShowCompletionState::Completed;
    double secondaryDefaultFill = 1.0;

    // "interstitial.High" -> unit identifier (or placement), as the file names them.
    std::map<std::string, std::string> units;
    // Unit identifier or placement -> fill probability.
    std::map<std::string, double> fill;

    // The file was refused: every load fails, as with no network.
    bool refused = false;

    double fillOf(const std::string& unit, bool secondary) const;
};

// Reads the file. A file that is missing, does not parse, or holds a key or value this reader
// does not know gives nullopt and one line in `error`: the file, the key and what was expected.
std::optional<AdSimulationConfig> loadAdSimulation(const std::string& path, std::string& error);
// The same for text already read; `label` names it in the error.
std::optional<AdSimulationConfig> parseAdSimulation(const std::map<std::string, std::string, std::less<>>& keys,
                                                    const std::string& label, std::string& error);

}  // namespace pb
