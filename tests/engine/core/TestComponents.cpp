/*
 * Holds the event list that all recorders write to and builds recorder objects for the tests. The
 * list lasts as long as the process, so a test that compares events has to clear it first.
 */
#include "TestComponents.h"

namespace pbtest {

PB_REGISTER(CoreRecorder);

std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

std::vector<std::string> eventsMatching(const std::string& suffix) {
    std::vector<std::string> out;
    for (auto& e : events())
        if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(e);
    return out;
}

// The timer tests invoke operations by these strings, so renaming one here breaks them.
void CoreRecorder::reflect(pb::TypeBuilder<CoreRecorder>& t) {
    t.field("id", &CoreRecorder::id)
        .field("fired", &CoreRecorder::fired)
        .field("amount", &CoreRecorder::amount)
        .op("ping", &CoreRecorder::ping)
        .op("pong", &CoreRecorder::pong)
        .op("addAmount", &CoreRecorder::addAmount)
        .op("hear", &CoreRecorder::hear);
}

pb::GameObject* addRecorder(pb::Engine& e, const std::string& id, pb::GameObject* parent, bool frames) {
    // Inside a caller's build the object joins it and the caller finishes it; otherwise a build is
    // opened here, with id set before it finishes.
    const bool outer = e.building();
    if (!outer) e.beginBuild();
    pb::GameObject* g = e.createObject(id, parent);
    auto* r = g->addComponent<CoreRecorder>();
    r->id = id;
    r->recordFrames = frames;
    if (!outer) e.finishBuild();
    return g;
}

}  // namespace pbtest
