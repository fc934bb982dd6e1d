/*
 * Turns a pointer drag into a value, with drags and scripts both going through setValue() to be
 * snapped and reported.
 */
#include "engine/ui/UISlider.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace pb {

PB_REGISTER(UISlider);

void UISlider::reflect(TypeBuilder<UISlider>& t) {
    t.base<UIWidget>()
        .field("value", &UISlider::value)
        .field("interactable", &UISlider::interactable)
        .field("steps", &UISlider::steps)
        .field("ring", &UISlider::ring)
        .field("onChange", &UISlider::onChange)
        .op("setValue", &UISlider::setValue);
}

// Assigned directly, so snapping the initial value fires no change bindings.
void UISlider::awake() { value = snapped(value); }

float UISlider::snapped(float v) const {
    v = std::clamp(v, 0.0f, 1.0f);
    if (steps < 2) return v;
    const float last = static_cast<float>(steps - 1);
    // With 5 steps, 0.6 * 4 = 2.4 rounds to 2, which gives 0.5.
    return std::round(v * last) / last;
}

void UISlider::setValue(float v) {
    v = snapped(v);
    // Compared after snapping, so dragging within one step fires nothing.
    if (v == value) return;
    value = v;
    fireBindings(onChange, Value(value), gameObject()->path() + ": UISlider.onChange");
}

void UISlider::update() {
    const Input* in = engine().findModule<Input>();
    if (!in || !interactable) {
        dragging_ = false;
        return;
    }
    if (pointerPressedHere()) dragging_ = true;
    if (!in->pointerHeld(0)) dragging_ = false;
    Rect r = screenRect();
    // A slider 200 wide at x 100 reads a pointer at 150 as 0.25; positions past the ends are
    // clamped.
    if (dragging_ && r.width > 0) setValue((in->pointer().x - r.x) / r.width);
}

}  // namespace pb
