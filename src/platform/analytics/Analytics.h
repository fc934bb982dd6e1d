#pragma once
// The analytics service: an event by name, no parameters. Game code sends through
// sendAnalyticsEvent(engine, name); the session keeps every name sent (for scripts) and hands it
// to its backend: on first use the file writer when the setting `analytics.file` names a file,
// else nowhere. Tests install a RecordingAnalytics.
#include <memory>
#include <string>
#include <vector>

namespace pb {

class Engine;

class Analytics {
public:
    virtual ~Analytics() = default;
    // `seconds`: unscaled session time of the event.
    virtual void sendEvent(const std::string& name, double seconds) = 0;
};

class RecordingAnalytics : public Analytics {
public:
    void sendEvent(const std::string& name, double) override { events.push_back(name); }
    std::vector<std::string> events;
};

void sendAnalyticsEvent(Engine& engine, const std::string& name);
// Every name sent in this session, in order.
const std::vector<std::string>& analyticsEventsSent(Engine& engine);
// Replaces the backend; returns the one now installed.
Analytics& installAnalytics(Engine& engine, std::unique_ptr<Analytics> backend);

}  // namespace pb
