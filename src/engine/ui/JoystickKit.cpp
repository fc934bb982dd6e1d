#include "engine/ui/JoystickKit.h"

#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"

#include <algorithm>

namespace pb {

std::optional<JoystickAxis> joystickAxisFromName(std::string_view name) {
    if (name == "Vertical") return JoystickAxis::Vertical;
    if (name == "Horizontal") return JoystickAxis::Horizontal;
    return std::nullopt;
}

// The input module first, so that its sampling runs before ours in the input step.
JoystickKit::JoystickKit(Engine& engine) : input_(engine.module<Input>()) {
    engine.hooks().input.push_back([this] { sample(); });
}

void JoystickKit::add(Joystick& stick) {
    if (std::find(sticks_.begin(), sticks_.end(), &stick) == sticks_.end()) sticks_.emplace_back(&stick);
}

void JoystickKit::remove(Joystick& stick) {
    std::erase_if(sticks_, [&](const Ref<Joystick>& r) { return r == &stick || !r; });
}

Joystick* JoystickKit::first() const {
    for (const Ref<Joystick>& r : sticks_)
        if (r && r->isActiveAndEnabled()) return r.get();
    return nullptr;
}

void JoystickKit::setHeldAxis(JoystickAxis axis, float raw) {
    held_[static_cast<int>(axis)] = std::clamp(raw, -1.0f, 1.0f);
}

namespace {
float keyAxis(const Input& in, Key plus1, Key plus2, Key minus1, Key minus2) {
    float v = 0;
    if (in.held(plus1) || in.held(plus2)) v += 1;
    if (in.held(minus1) || in.held(minus2)) v -= 1;
    return v;
}
}  // namespace

void JoystickKit::sample() {
    std::erase_if(sticks_, [](const Ref<Joystick>& r) { return !r; });
    const std::vector<Ref<Joystick>> sticks = sticks_;  // bindings fired below may add or remove sticks
    for (const Ref<Joystick>& r : sticks) {
        Joystick* stick = r.get();
        if (!stick || !stick->isActiveAndEnabled()) continue;
        float raw[2] = {held_[0], held_[1]};
        bool keys = false;
        if (stick->useKeys) {
            float v = keyAxis(input_, Key::W, Key::Up, Key::S, Key::Down);
            float h = keyAxis(input_, Key::D, Key::Right, Key::A, Key::Left);
            keys = input_.held(Key::W) || input_.held(Key::Up) || input_.held(Key::S) || input_.held(Key::Down) ||
                   input_.held(Key::A) || input_.held(Key::Left) || input_.held(Key::D) || input_.held(Key::Right);
            raw[0] += v;
            raw[1] += h;
        }
        // A drag that starts on the stick's rectangle steers until the button is let go; the
        // offset from the centre, over half the size, is the deflection (screen y points down).
        // A touch that begins there steers the same way until it ends, unless the pointer
        // already does.
        Rect area = stick->screenRect();
        bool pointer = stick->pointerDragging();
        if (input_.pointerPressed(0) && area.contains(input_.pointer()) && !stick->dragTouch()) pointer = true;
        if (!input_.pointerHeld(0)) pointer = false;
        const Touch* touch = stick->dragTouch() ? input_.touch(stick->dragTouch()) : nullptr;
        if (touch && touch->phase == TouchPhase::Ended) touch = nullptr;
        if (pointer) touch = nullptr;
        else if (!touch)
            for (const Touch& t : input_.touches())
                if (t.phase == TouchPhase::Began && area.contains(t.position)) {
                    touch = &t;
                    break;
                }
        if ((pointer || touch) && area.width > 0 && area.height > 0) {
            Vec2 off = (pointer ? input_.pointer() : touch->position) - area.center();
            raw[0] += -off.y / (area.height / 2);
            raw[1] += off.x / (area.width / 2);
        }
        stick->setRaw(std::clamp(raw[0], -1.0f, 1.0f), std::clamp(raw[1], -1.0f, 1.0f));
        stick->setDragSource(Joystick::kPointer, pointer);
        stick->setDragTouch(touch ? touch->id : 0);
        stick->setDragSource(Joystick::kKeys, keys);
    }
}

}  // namespace pb
