/*
 * Stores a run as absolute start and end times and compares them with the clock when asked, so
 * nothing has to tick it.
 */
#include "level/DurationTimer.h"

namespace pb {

float DurationTimer::now() const {
    if (!clock_) return 0;
    return static_cast<float>(useFixedTime ? clock_->fixedTime : clock_->time);
}

void DurationTimer::Run(float d) {
    startedAt = now();
    doneAt = startedAt + d;
    duration = d;
}

void DurationTimer::FakeDone(float d) {
    float t = now();
    duration = d;
    startedAt = t - d;
    doneAt = t;
}

float DurationTimer::GetProgress() const {
    if (doneAt < 0) return 0;
    float t = now();
    if (doneAt < t || duration <= 0) return 1;  // a zero-length run is over at once
    // Run(2) at time 10 gives (11 - 10) / 2 = 0.5 at time 11.
    return (t - startedAt) / duration;
}

}  // namespace pb
