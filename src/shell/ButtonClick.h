#pragma once
// Buttons that make four animators play one state by name, on every layer: "Idle" from its
// start, the others from normalised time 3.0.
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"

#include <string_view>

namespace pb {

class ButtonClick : public Component {
    PB_COMPONENT(ButtonClick)
public:
    Ref<Animator> anim, anim2, anim3, anim4;
    static void reflect(TypeBuilder<ButtonClick>& t);
    void playAll(std::string_view state);
};

}  // namespace pb
