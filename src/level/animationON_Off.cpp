/*
 * Switches a character between resting and active from trigger events and one delayed call. Enter
 * is the guard: it starts true, which blocks waking until rest clears it, and then lets only the
 * first stay event of a visit through. stop blocks waking but leaves the exit path working.
 */
#include "level/animationON_Off.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

#include <string_view>

namespace pb {

PB_REGISTER(animationON_Off);

namespace {
constexpr double kStartWait = 1;
constexpr float kMoveRestSpeed = 3;
constexpr std::string_view kPlaying[] = {"Sitidle", "Lookaround", "Duck", "Work_computer", "Idle1", "MOVE"};
}  // namespace

void animationON_Off::reflect(TypeBuilder<animationON_Off>& t) {
    t.field("anim", &animationON_Off::anim)
        .field("Spline", &animationON_Off::Spline)
        .field("HealthBar", &animationON_Off::HealthBar)
        .field("stop", &animationON_Off::stop)
        .field("Enter", &animationON_Off::Enter)
        .op("rest", &animationON_Off::rest);
}

void animationON_Off::start() {
    if (Spline) Spliny = Spline->path;
    invoke("rest", kStartWait);
}

void animationON_Off::disableFirstPlaying(bool speedUpMove) {
    if (!anim) return;
    // The list order decides: if Duck and MOVE are both enabled, only Duck is disabled and MOVE
    // keeps both its state and its speed.
    for (std::string_view name : kPlaying) {
        AnimationClip* clip = anim->find(name);
        if (!clip || !clip->enabled) continue;
        // Nothing in this class sets the speed back, so it still applies when the clip is next
        // played.
        if (speedUpMove && name == "MOVE") clip->speed = kMoveRestSpeed;
        clip->enabled = false;
        return;
    }
}

void animationON_Off::showExtras(bool on) {
    if (Spline) Spline->setEnabled(on);
    if (Spliny) Spliny->setActive(on);
    if (HealthBar) HealthBar->setActive(on);
}

void animationON_Off::rest() {
    disableFirstPlaying(true);
    showExtras(false);
    Enter = false;
}

void animationON_Off::onTriggerStay(Collider& other) {
    // Stay events repeat while the player is inside, so without the Enter test the animation would
    // be started again and again.
    if (!other.gameObject()->compareTag("Player") || stop || Enter) return;
    Enter = true;
    if (anim) anim->play();
    showExtras(true);
}

void animationON_Off::onTriggerExit(Collider& other) {
    const GameObject& g = *other.gameObject();
    if (!g.compareTag("Player") && !g.compareTag("Kocka")) return;
    Enter = false;
    disableFirstPlaying(false);
    showExtras(false);
    // The call above disables one clip at most; a closed zone stops the rest as well.
    if (stop && anim) anim->stop();
}

}  // namespace pb
