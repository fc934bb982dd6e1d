#pragma once
// A button that starts its animation when pressed and goes away a second later.
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/ui/UIButton.h"

namespace pb {

class play_anim_on_ui_button : public Component {
    PB_COMPONENT(play_anim_on_ui_button)
public:
    Ref<GameObject> Text;  // carries the button
    Ref<Animator> ani;
    Ref<GameObject> yourcanvas;

    static void reflect(TypeBuilder<play_anim_on_ui_button>& t);
    void start() override;
    void Press();

private:
    Ref<UIButton> button_;
};

}  // namespace pb
