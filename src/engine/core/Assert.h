#pragma once
// PB_ASSERT(cond, message): a precondition a caller can break by misusing the engine (a
// registry declaration twice, an unbalanced build, a destroyed component put to work, a routine
// resumed off the main thread). When it fails, the message, the condition and the place go to
// stderr and the process aborts. It is never how bad data or network input is reported: those
// keep their errors and log lines.
//
// Checked when PB_ASSERTS is 1: the build sets it with the CMake option PAWBROOK_ASSERTS, which
// is on by default whenever the tests or the sanitizers are (scripts/test, CI) and off in the
// plain release builds of scripts/run and scripts/bench. Unchecked, the condition is not evaluated.

namespace pb {
[[noreturn]] void assertionFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace pb

#if defined(PB_ASSERTS) && PB_ASSERTS
namespace pb {
inline constexpr bool kAssertsChecked = true;
}  // namespace pb
#define PB_ASSERT(cond, message) \
    ((cond) ? static_cast<void>(0) : ::pb::assertionFailed(#cond, message, __FILE__, __LINE__))
#else
namespace pb {
inline constexpr bool kAssertsChecked = false;
}  // namespace pb
#define PB_ASSERT(cond, message) static_cast<void>(sizeof(!(cond)))
#endif
