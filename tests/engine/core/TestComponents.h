#pragma once
// Small components for the core tests: each records what the engine does to it.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

#include <string>
#include <vector>

namespace pbtest {

// Every recorded event, "ID.event", in order.
std::vector<std::string>& events();
std::vector<std::string> eventsMatching(const std::string& suffix);

class CoreRecorder : public pb::Component {
    PB_COMPONENT(CoreRecorder)
public:
    std::string id;
    bool recordFrames = true;
    int fired = 0;
    float amount = 0;
    std::string said;
    static void reflect(pb::TypeBuilder<CoreRecorder>& t);

    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        if (recordFrames) note("update");
    }
    void fixedUpdate() override {
        if (recordFrames) note("fixed");
    }
    void lateUpdate() override {
        if (recordFrames) note("late");
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

    void ping() {
        ++fired;
        note("ping");
    }
    void pong() { note("pong"); }
    void addAmount(float f) { amount += f; }
    void hear(const std::string& s) { said = s; }
    void note(const std::string& what) { events().push_back(id + "." + what); }
};

// Builds objects the way a scene load does: all awake before anything starts.
pb::GameObject* addRecorder(pb::Engine& e, const std::string& id, pb::GameObject* parent = nullptr,
                            bool frames = false);

}  // namespace pbtest
