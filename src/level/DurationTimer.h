#pragma once
// A run-and-test timer on the engine's frame clock, or on its fixed-step clock (not a component).
// Done means no run is in progress: a timer that has never run, or was stopped, counts as done,
// so whatever waits for it does not wait for a run that never started.
#include "engine/core/Time.h"

namespace pb {

class DurationTimer {
public:
    bool useFixedTime = false;
    float doneAt = -1;  // -1 while idle
    float startedAt = 0;
    float duration = 0;

    // Without a clock the time reads 0; bind one before use.
    explicit DurationTimer(const Time* clock = nullptr, bool useFixedTime = false)
        : useFixedTime(useFixedTime), clock_(clock) {}

    void setClock(const Time* clock) { clock_ = clock; }
    float now() const;

    void Run(float d);
    bool Done() const { return doneAt < 0 || now() >= doneAt; }
    bool Running() const { return doneAt >= 0; }
    bool InProgress() const { return doneAt >= 0 && now() < doneAt; }
    void Stop() { doneAt = -1; }
    // As if a run of d had just ended.
    void FakeDone(float d);
    float GetProgress() const;

private:
    const Time* clock_;
};

}  // namespace pb
