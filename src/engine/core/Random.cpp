/*
 * Turns one 64-bit state into repeatable draws: reseed sets the state, next advances it, and the
 * other draws are built on next, so the order and number of calls decide the results.
 */
#include "engine/core/Random.h"

#include <utility>

namespace pb {

// PCG32 (XSH RR): small, fast and fully specified, so seeded runs repeat everywhere.
void Random::reseed(uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    next();
}

uint32_t Random::next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask makes the left shift 0 instead of 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int32_t Random::range(int32_t lo, int32_t hi) {
    if (lo > hi) std::swap(lo, hi);
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    if (span > 0xffffffffULL) return static_cast<int32_t>(next());
    // Rejection keeps every value equally likely.
    uint64_t limit = (0x100000000ULL / span) * span;
    uint64_t r;
    // For a span of 6 the limit is 4294967292, so the top four values are drawn again.
    do r = next();
    while (r >= limit);
    return static_cast<int32_t>(lo + static_cast<int64_t>(r % span));
}

float Random::value() { return static_cast<float>(next() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

}  // namespace pb
