/*
 * Counts the calls a repeating timer makes to tick, which cancels that timer at the limit.
 */
#include "samples/Ticker.h"

#include "engine/core/Log.h"

namespace pb {

PB_REGISTER(Ticker);

void Ticker::reflect(TypeBuilder<Ticker>& t) {
    t.field("rate", &Ticker::rate)
        .field("delay", &Ticker::delay)
        .field("ticks", &Ticker::ticks)
        .field("limit", &Ticker::limit)
        .op("tick", &Ticker::tick)
        .op("stop", &Ticker::stop);
}

void Ticker::start() { invokeRepeating("tick", delay, rate); }

void Ticker::tick() {
    ++ticks;
    // With a limit of 3 the third tick cancels the timer; a zero or negative limit lets it run on.
    if (limit > 0 && ticks >= limit) {
        cancelInvoke("tick");
        logf("ticker {} done", name());
    }
}

}  // namespace pb
