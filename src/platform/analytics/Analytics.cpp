/*
 * Keeps one record per engine of the event names sent and passes each event to a backend if there
 * is one. The backend is settled at the first use or by an install, whichever comes first.
 */
#include "platform/analytics/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "platform/analytics/AnalyticsFileWriter.h"

namespace pb {

namespace {

struct AnalyticsSlot : EngineModule {
    explicit AnalyticsSlot(Engine&) {}
    std::unique_ptr<Analytics> backend;
    bool made = false;
    std::vector<std::string> sent;
};

AnalyticsSlot& slotOf(Engine& engine) {
    AnalyticsSlot& slot = engine.module<AnalyticsSlot>();
    // `made` tells "not decided yet" from "decided, no backend", so the setting is read at most
    // once.
    if (!slot.made) {
        slot.made = true;
        const std::string file = engine.settings().getString("analytics.file");
        if (!file.empty()) slot.backend = std::make_unique<AnalyticsFileWriter>(file);
    }
    return slot;
}

}  // namespace

void sendAnalyticsEvent(Engine& engine, const std::string& name) {
    AnalyticsSlot& slot = slotOf(engine);
    slot.sent.push_back(name);
    if (slot.backend) slot.backend->sendEvent(name, engine.time().unscaledTime);
}

const std::vector<std::string>& analyticsEventsSent(Engine& engine) { return slotOf(engine).sent; }

Analytics& installAnalytics(Engine& engine, std::unique_ptr<Analytics> backend) {
    // Bypasses slotOf so that no file writer is created just to be replaced.
    AnalyticsSlot& slot = engine.module<AnalyticsSlot>();
    slot.made = true;
    slot.backend = std::move(backend);
    return *slot.backend;
}

}  // namespace pb
