#include "engine/core/Routine.h"

#include "engine/core/Engine.h"

namespace pb {

namespace {
uint64_t frameOf(Engine* e) { return e ? e->time().frameCount : 0; }
double timeOf(Engine* e) { return e ? e->time().time : 0; }
}  // namespace

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = {};
    wait.kind = RoutineWait::Kind::Seconds;
    wait.untilTime = timeOf(engine) + w.seconds;
    wait.frame = frameOf(engine);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitFrame) {
    wait = {};
    wait.kind = RoutineWait::Kind::Frame;
    wait.frame = frameOf(engine);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitCondition w) {
    wait = {};
    wait.kind = RoutineWait::Kind::Condition;
    wait.condition = std::move(w.condition);
    wait.frame = frameOf(engine);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(AsyncOperationPtr op) {
    wait = {};
    wait.kind = RoutineWait::Kind::Operation;
    wait.operation = std::move(op);
    wait.frame = frameOf(engine);
    return {};
}

}  // namespace pb
