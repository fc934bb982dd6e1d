/*
 * Flips a boolean on a pointer press and reports each change made through setValue().
 */
#include "engine/ui/UIToggle.h"

namespace pb {

PB_REGISTER(UIToggle);

void UIToggle::reflect(TypeBuilder<UIToggle>& t) {
    t.base<UIWidget>()
        .field("value", &UIToggle::value)
        .field("interactable", &UIToggle::interactable)
        .field("onChange", &UIToggle::onChange)
        .op("setValue", &UIToggle::setValue)
        .op("toggle", &UIToggle::toggle);
}

void UIToggle::setValue(bool v) {
    // Setting the present value again fires nothing. The new value is stored before the bindings
    // run, so they can read it.
    if (v == value) return;
    value = v;
    fireBindings(onChange, Value(value), gameObject()->path() + ": UIToggle.onChange");
}

void UIToggle::update() {
    if (interactable && pointerPressedHere()) toggle();
}

}  // namespace pb
