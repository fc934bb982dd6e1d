#pragma once
// The jump button: its hold bindings are called every frame while it is held, its release
// bindings once when it is let go. Held by the pointer on its rectangle, by any touch that began
// on it (while another finger steers the stick), by Space, or by a script. A press and release
// within one frame still holds for that frame, then releases.
#include "engine/ui/UIBinding.h"
#include "engine/ui/UIWidget.h"

#include <vector>

namespace pb {

class JumpButton : public UIWidget {
    PB_COMPONENT(JumpButton)
public:
    UIBindings onHold;
    UIBindings onRelease;
    bool useKeys = true;

    static void reflect(TypeBuilder<JumpButton>& t);

    void update() override;
    void onDisable() override;

    // As of this frame's update.
    bool isHeld() const { return held_; }
    // A script's hold, until release().
    void hold();
    void release() { scriptHeld_ = false; }

private:
    bool held_ = false;
    bool scriptHeld_ = false;
    bool pointerHeld_ = false;
    std::vector<int> touches_;  // ids of the touches holding it
    bool tap_ = false;          // pressed since the last update, perhaps already let go
};

}  // namespace pb
