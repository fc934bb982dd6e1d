/*
 * Reports a failed assertion and ends the process, flushing first because abort need not flush
 * streams.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace pb {

void assertionFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace pb
