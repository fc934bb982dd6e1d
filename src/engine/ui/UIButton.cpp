#include "engine/ui/UIButton.h"

namespace pb {

PB_REGISTER(UIButton);

void UIButton::reflect(TypeBuilder<UIButton>& t) {
    t.base<UIWidget>()
        .field("interactable", &UIButton::interactable)
        .field("onClick", &UIButton::onClick)
        .field("caption", &UIButton::caption)
        .op("click", &UIButton::click)
        .op("setInteractable", &UIButton::setInteractable);
}

bool UIButton::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    fireBindings(onClick, Value(), gameObject()->path() + ": UIButton.onClick");
    return true;
}

void UIButton::update() {
    if (pointerPressedHere()) click();
}

}  // namespace pb
