#include "shell/ButtonClick.h"

namespace pb {

PB_REGISTER(ButtonClick);

void ButtonClick::reflect(TypeBuilder<ButtonClick>& t) {
    t.field("anim", &ButtonClick::anim)
        .field("anim2", &ButtonClick::anim2)
        .field("anim3", &ButtonClick::anim3)
        .field("anim4", &ButtonClick::anim4);
    // Each button's operation is the state it plays.
    for (const char* state : {"Run", "Idle", "Sit", "Walk", "Eat", "Sleep", "Barking", "Play", "Jump"})
        t.op(state, [state](ButtonClick& b) { b.playAll(state); });
}

void ButtonClick::playAll(std::string_view state) {
    // "Idle" starts at its beginning; every other state three cycles in.
    const float from = state == "Idle" ? 0.0f : 3.0f;
    for (const Ref<Animator>* a : {&anim, &anim2, &anim3, &anim4}) {
        if (!*a) continue;
        for (int layer = 0; layer < (*a)->layerCount(); ++layer) (*a)->play(state, layer, from);
    }
}

}  // namespace pb
