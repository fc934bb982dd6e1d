/*
 * Gives each error of the secondary network a fixed upper-case text, with one overload for each
 * step: initialise, load and show. The results are string literals, so callers never free them.
 */
#include "platform/ads/SecondaryAdNetwork.h"

namespace pb {

const char* errorName(SecondaryInitError e) {
    switch (e) {
        case SecondaryInitError::Internal: return "INTERNAL_ERROR";
        case SecondaryInitError::InvalidArgument: return "INVALID_ARGUMENT";
        case SecondaryInitError::AdBlockerDetected: return "AD_BLOCKER_DETECTED";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "UNKNOWN";
}

const char* errorName(SecondaryLoadError e) {
    switch (e) {
        case SecondaryLoadError::Initialize: return "INITIALIZE_FAILED";
        case SecondaryLoadError::Internal: return "INTERNAL_ERROR";
        case SecondaryLoadError::InvalidArgument: return "INVALID_ARGUMENT";
        case SecondaryLoadError::NoFill: return "NO_FILL";
        case SecondaryLoadError::Timeout: return "TIMEOUT";
    }
    return "UNKNOWN";
}

// INTERNAL_ERROR and INVALID_ARGUMENT come from all three overloads, so the text alone doesn't
// tell which step failed.
const char* errorName(SecondaryShowError e) {
    switch (e) {
        case SecondaryShowError::NotInitialized: return "NOT_INITIALIZED";
        case SecondaryShowError::NotReady: return "NOT_READY";
        case SecondaryShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
        case SecondaryShowError::InvalidArgument: return "INVALID_ARGUMENT";
        case SecondaryShowError::NoConnection: return "NO_CONNECTION";
        case SecondaryShowError::AlreadyShowing: return "ALREADY_SHOWING";
        case SecondaryShowError::Internal: return "INTERNAL_ERROR";
    }
    return "UNKNOWN";
}

}  // namespace pb
