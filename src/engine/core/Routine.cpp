/*
 * Each co_await in a routine picks one of these overloads by operand type; it overwrites the
 * promise's wait with a fresh record and suspends unconditionally, even if the awaited thing is
 * already done.
 */
#include "engine/core/Routine.h"

#include "engine/core/Engine.h"

namespace pb {

namespace {
// Starting from a new RoutineWait drops the previous wait's condition, operation and routine.
// Without an engine the frame is 0.
RoutineWait waitFrom(Engine* e, RoutineWait::Kind kind) {
    RoutineWait w;
    w.kind = kind;
    w.frame = e ? e->time().frameCount : 0;
    return w;
}
}  // namespace

std::suspend_always Routine::promise_type::await_transform(WaitSeconds s) {
    wait = waitFrom(engine, s.unscaled ? RoutineWait::Kind::UnscaledSeconds : RoutineWait::Kind::Seconds);
    // Must read the clock that matches the kind: at time 10, waiting 1.5 gives untilTime 11.5.
    const double now = !engine ? 0 : s.unscaled ? engine->time().unscaledTime : engine->time().time;
    wait.untilTime = now + s.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitFrame) {
    wait = waitFrom(engine, RoutineWait::Kind::Frame);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitCondition c) {
    wait = waitFrom(engine, RoutineWait::Kind::Condition);
    wait.condition = c;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(const AsyncOperationPtr& op) {
    wait = waitFrom(engine, RoutineWait::Kind::Operation);
    // Borrowed pointer: the routine's named local must keep the operation alive; a null one is
    // stored unchecked.
    wait.operation = op.get();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(RoutineHandle other) {
    wait = waitFrom(engine, RoutineWait::Kind::Routine);
    wait.routine = other;
    return {};
}

}  // namespace pb
