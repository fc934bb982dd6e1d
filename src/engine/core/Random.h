#pragma once
// The session's random source: one seeded generator, the same sequence on every platform.
#include <cstdint>

namespace pb {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint32_t next();                        // 32 uniformly random bits
    int32_t range(int32_t lo, int32_t hi);  // inclusive at both ends; swapped when lo > hi
    float range(float lo, float hi);        // lo..hi, inclusive
    float value();                          // 0..1, inclusive

private:
    uint64_t seed_ = 0;
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace pb
