#pragma once
// Window tests need a display server: the one DISPLAY or WAYLAND_DISPLAY names, else a private
// Xvfb started once for the test process (stopped when it exits). Sound goes to SDL's dummy
// driver. ensureDisplay() returns "" when there is a display, else why there is none, for
// GTEST_SKIP.
#include <string>

namespace pbtest {

std::string ensureDisplay();

}  // namespace pbtest
