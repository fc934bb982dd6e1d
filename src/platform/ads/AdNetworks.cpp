/*
 * Keeps one pair of ad networks per engine and builds the simulated pair the first time one is
 * asked for. The accessors go through ensure, which reads the settings file, makes the simulation
 * and adds a frame hook that draws its ads into the overlays. installAdNetworks marks the slot as
 * filled, so when it is called first, ensure returns the given pair and no simulation is made.
 */
#include "platform/ads/AdNetworks.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/ui/Overlays.h"
#include "platform/ads/AdSimulation.h"
#include "platform/device/DesktopDevice.h"

#include <filesystem>

namespace pb {

namespace {

struct AdNetworkSlot : EngineModule {
    explicit AdNetworkSlot(Engine&) {}
    std::shared_ptr<PrimaryAdNetwork> primary;
    std::shared_ptr<SecondaryAdNetwork> secondary;
    std::unique_ptr<AdSimulation> simulation;  // kept for the session once made
    bool installed = false;
};

std::string resolve(Engine& engine, const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Empty, absolute and directly reachable names come back unchanged. A name found in neither
    // place also comes back as given, and the load then fails on it.
    if (file.empty() || fs::path(file).is_absolute() || fs::exists(file, ec)) return file;
    const fs::path inData = fs::path(engine.config().dataDir) / file;
    return fs::exists(inData, ec) ? inData.string() : file;
}

AdNetworkSlot& ensure(Engine& engine) {
    AdNetworkSlot& slot = engine.module<AdNetworkSlot>();
    if (slot.installed) return slot;
    slot.installed = true;
    const std::string file = resolve(engine, engine.settings().getString("ads.simulation"));
    AdSimulationConfig config;
    std::string error;
    if (file.empty()) {
        logLine("ads simulation: the setting ads.simulation names no file; every ad fails to load");
        config.refused = true;
    } else if (auto read = loadAdSimulation(file, error)) {
        config = std::move(*read);
    } else {
        logLine(error + "; every ad fails to load");
        config.refused = true;
    }
    // Has to be read before config is moved into the simulation below. A device of another kind
    // keeps its own reachability.
    if (config.reachability)
        if (auto* desktop = dynamic_cast<DesktopDevice*>(&device(engine)))
            desktop->setReachability(*config.reachability);
    const bool headless = engine.config().headless;
    slot.simulation = std::make_unique<AdSimulation>(engine.executor(), std::move(config));
    AdSimulation* sim = slot.simulation.get();
    // Aliasing pointers: the slot owns the simulation, the networks are its parts.
    slot.primary = std::shared_ptr<PrimaryAdNetwork>(std::shared_ptr<void>(), &sim->primary());
    slot.secondary = std::shared_ptr<SecondaryAdNetwork>(std::shared_ptr<void>(), &sim->secondary());
    if (!headless) sim->startThread();
    // Pumping comes before publishing, so an ad that closes in this frame is no longer drawn. In a
    // window the simulation's thread pumps instead.
    engine.hooks().network.push_back([&engine, sim, headless] {
        if (headless) sim->pump(engine.time().unscaledTime);
        sim->publish(engine.module<Overlays>());
    });
    return slot;
}

}  // namespace

PrimaryAdNetwork& primaryAdNetwork(Engine& engine) { return *ensure(engine).primary; }
SecondaryAdNetwork& secondaryAdNetwork(Engine& engine) { return *ensure(engine).secondary; }

void installAdNetworks(Engine& engine, std::shared_ptr<PrimaryAdNetwork> primary,
                       std::shared_ptr<SecondaryAdNetwork> secondary) {
    AdNetworkSlot& slot = engine.module<AdNetworkSlot>();
    slot.installed = true;
    slot.primary = std::move(primary);
    slot.secondary = std::move(secondary);
}

AdSimulation* adSimulation(Engine& engine) {
    AdNetworkSlot& slot = ensure(engine);
    // After installAdNetworks a simulation made earlier still exists but is no longer the primary
    // network, so the address comparison gives null.
    return slot.simulation && slot.primary.get() == &slot.simulation->primary() ? slot.simulation.get() : nullptr;
}

}  // namespace pb
