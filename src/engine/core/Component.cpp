/*
 * Gives components their enable and disable callbacks, and lets operations be run by name, at once
 * or on a timer. Timers and routines are held by the engine, and the methods here pass this
 * component along as their owner. Operation names are looked up in the type's reflected
 * information, and a name that does not fit is logged instead of stopping the program.
 */
#include "engine/core/Component.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace pb {

PB_REGISTER(Component);

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Under an inactive object only the flag changes and no callback runs.
    if (!object_->activeInHierarchy()) return;
    if (e) {
        if (!awoken_) {
            // Set before awake() runs, so that toggling enabled inside awake() cannot run it
            // twice.
            awoken_ = true;
            awake();
        }
        // Everything is checked again because awake() may have disabled the component, deactivated
        // its object, or already enabled it through a nested call.
        if (enabled_ && !enableCalled_ && object_->activeInHierarchy()) {
            enableCalled_ = true;
            onEnable();
            engine().queueStart(*this);
        }
    } else if (enableCalled_) {
        // The flag pairs the callbacks: onDisable() runs only after an onEnable(), and clearing it
        // first keeps a nested call from running it twice.
        enableCalled_ = false;
        onDisable();
    }
}

namespace {
// Finds an operation that a timer can run. Timers have no argument to pass, so an operation that
// takes one is refused with a log line and null.
const OpInfo* timerOp(const Component& c, std::string_view op) {
    const OpInfo* o = c.typeInfo().op(op);
    if (!o) {
        logf("invoke {} on {}: {} has no such operation", op, c.gameObject()->path(), c.typeInfo().name);
        return nullptr;
    }
    if (o->arg != Kind::None) {
        logf("invoke {} on {}: {}.{} takes an argument", op, c.gameObject()->path(), c.typeInfo().name, op);
        return nullptr;
    }
    return o;
}
}  // namespace

void Component::invoke(std::string_view op, double delay) {
    PB_ASSERT(!destroyed_, "invoke on a destroyed component");
    // Still needed when assertions are off: the call then does nothing instead of scheduling on a
    // destroyed component.
    if (destroyed_) return;
    if (const OpInfo* o = timerOp(*this, op))
        engine().timers().schedule(*this, *o, engine().time().time + std::max(0.0, delay), -1);
}

void Component::invokeRepeating(std::string_view op, double delay, double rate) {
    PB_ASSERT(!destroyed_, "invokeRepeating on a destroyed component");
    if (destroyed_) return;
    if (const OpInfo* o = timerOp(*this, op))
        engine().timers().schedule(*this, *o, engine().time().time + std::max(0.0, delay), std::max(0.0, rate));
}

void Component::cancelInvoke(std::string_view op) { engine().timers().cancel(*this, op); }
void Component::cancelInvoke() { engine().timers().cancelAll(*this); }
bool Component::isInvoking(std::string_view op) const { return engine().timers().has(*this, op); }
bool Component::isInvoking() const { return engine().timers().hasAny(*this); }

RoutineHandle Component::startRoutine(Routine routine) { return engine().startRoutine(*this, std::move(routine)); }
void Component::stopRoutine(RoutineHandle h) { engine().stopRoutine(h); }
void Component::stopAllRoutines() { engine().stopRoutines(*this); }

// True means the operation was found and run, and says nothing of its outcome.
bool Component::call(std::string_view op, const Value& arg) {
    const OpInfo* o = typeInfo().op(op);
    if (!o) {
        logf("call {} on {}: {} has no such operation", op, object_->path(), typeInfo().name);
        return false;
    }
    Value v;
    // An argument given to an operation that takes none is dropped, and a missing argument reaches
    // the operation as an empty value; only a failed conversion refuses the call.
    if (o->arg != Kind::None && !arg.isNone()) {
        auto coerced = coerceArgument(arg, o->arg);
        if (!coerced) {
            logf("call {}.{} on {}: takes {}, got {}", typeInfo().name, op, object_->path(), kindName(o->arg),
                 kindName(arg.kind()));
            return false;
        }
        v = std::move(*coerced);
    }
    o->call(*this, v);
    return true;
}

}  // namespace pb
