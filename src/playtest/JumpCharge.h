#pragma once
// How long the bot holds the jump button: the charge that lifts the pet's feet a given height,
// from the level's gravity factor and the pet's launch speeds. The pet falls at
// gravity x 1.2 m/s^2 and launches at rest speed + increment(charge), so the apex of a launch at
// v is v^2 / (2 g).
#include <functional>

namespace pb::playtest {

struct JumpModel {
    float gravity = 2;                      // the pet's gravity factor
    float restSpeed = 6;                    // launch speed before the charge's increment
    std::function<float(float)> increment;  // the launch speed added by a charge in 0..1
    float chargeRate = 1.2f;                // charge gained per second while the button is held

    float fall() const;              // m/s^2
    float apex(float charge) const;  // metres the feet rise
    // Seconds from the launch until the feet come down through `height` (above the launch), or
    // -1 when the charge does not lift them so high.
    float descentTime(float charge, float height) const;
    float launchSpeed(float charge) const;
    float highest() const { return apex(1); }
};

struct ChargeChoice {
    bool reachable = false;  // a full charge lifts the feet high enough
    float charge = 0;        // the lowest charge that does, 0..1
    int holdFrames = 1;      // frames to hold the button at frame step dt (a tap holds one)
};

// The least charge whose apex is at least `height` and whose way down to `height` takes at least
// `flight` seconds (the time to cross to the target); a tap when a tap will do.
ChargeChoice chooseCharge(const JumpModel& model, float height, double dt, float flight = 0);

}  // namespace pb::playtest
