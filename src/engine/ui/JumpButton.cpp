/*
 * Merges a script's hold, Space, the pointer and touches into one held state per update, and fires
 * the hold and release bindings from it. Presses are also latched in tap_, which update()
 * consumes, so one that is over before the state is computed still counts.
 */
#include "engine/ui/JumpButton.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace pb {

PB_REGISTER(JumpButton);

void JumpButton::reflect(TypeBuilder<JumpButton>& t) {
    t.base<UIWidget>()
        .field("onHold", &JumpButton::onHold)
        .field("onRelease", &JumpButton::onRelease)
        .field("useKeys", &JumpButton::useKeys)
        .op("hold", &JumpButton::hold)
        .op("release", &JumpButton::release);
}

// Only the first call of a hold latches a tap: hold() and release() between two updates still give
// one hold and one release.
void JumpButton::hold() {
    if (!scriptHeld_) tap_ = true;
    scriptHeld_ = true;
}

void JumpButton::update() {
    bool keyHeld = false;
    if (const Input* in = engine().findModule<Input>()) {
        if (useKeys) {
            keyHeld = in->held(Key::Space);
            tap_ = tap_ || in->pressed(Key::Space);
        }
        if (pointerPressedHere()) {
            pointerHeld_ = true;
            tap_ = true;
        }
        // Only letting go of the button ends this hold; sliding off the rectangle does not.
        if (!in->pointerHeld(0)) pointerHeld_ = false;
        std::erase_if(touches_, [&](int id) {
            const Touch* t = in->touch(id);
            return !t || t->phase == TouchPhase::Ended;
        });
        const Rect area = screenRect();
        for (const Touch& t : in->touches())
            if (t.phase == TouchPhase::Began && area.contains(t.position)) {
                touches_.push_back(t.id);
                tap_ = true;
            }
    }
    bool now = scriptHeld_ || keyHeld || pointerHeld_ || !touches_.empty();
    if (now || tap_) fireBindings(onHold, Value(), gameObject()->path() + ": JumpButton.onHold");
    // For a tap already let go, both calls fire in this update, hold first. held_ still has the
    // previous frame's state here, so it must be assigned afterwards.
    if (!now && (held_ || tap_)) fireBindings(onRelease, Value(), gameObject()->path() + ": JumpButton.onRelease");
    held_ = now;
    tap_ = false;
}

void JumpButton::onDisable() {
    // Switched off while held: the game still hears the release, once, unless the button is
    // being destroyed along with, perhaps, what its bindings reach.
    if (held_ && !gameObject()->destroyPending())
        fireBindings(onRelease, Value(), gameObject()->path() + ": JumpButton.onRelease");
    // A script's hold is dropped too, so after re-enabling it has to call hold() again.
    held_ = scriptHeld_ = pointerHeld_ = tap_ = false;
    touches_.clear();
}

}  // namespace pb
