/*
 * Registers fields, a static counter and operations under string names so they can be reached from
 * outside. Most operations act at once; countdown instead starts a coroutine that changes the
 * count later.
 */
#include "samples/Probe.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace pb {

PB_REGISTER(Probe);

int Probe::instances = 0;

void Probe::reflect(TypeBuilder<Probe>& t) {
    t.field("count", &Probe::count)
        .field("value", &Probe::value)
        .field("text", &Probe::text)
        .field("offset", &Probe::offset)
        .field("target", &Probe::target)
        .field("items", &Probe::items)
        .field("labels", &Probe::labels)
        .staticField("instances", &Probe::instances)
        .op("increment", &Probe::increment)
        .op("add", &Probe::add)
        .op("scale", &Probe::scale)
        .op("say", &Probe::say)
        .op("setTarget", &Probe::setTarget)
        .op("countdown", &Probe::countdown)
        .op("quit", &Probe::quit);
}

// Nothing here lowers the total when a probe is destroyed, so it is not the number alive.
void Probe::awake() { ++instances; }

void Probe::say(const std::string& words) { logf("probe {} says {}", name(), words); }

void Probe::countdown(float seconds) { startRoutine(countdownRoutine(seconds)); }

// The count rises after the wait, and each call to countdown starts its own routine, so two
// overlapping countdowns add two.
Routine Probe::countdownRoutine(float seconds) {
    co_await waitSeconds(seconds);
    logf("probe {} countdown done", name());
    ++count;
}

void Probe::quit() { engine().quit(); }

}  // namespace pb
