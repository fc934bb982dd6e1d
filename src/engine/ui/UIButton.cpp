#include "engine/ui/UIButton.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace pb {

PB_REGISTER(UIButton);

void UIButton::reflect(TypeBuilder<UIButton>& t) {
    t.base<UIWidget>()
        .field("interactable", &UIButton::interactable)
        .field("onClick", &UIButton::onClick)
        .field("caption", &UIButton::caption)
        .field("hotkey", &UIButton::hotkey)
        .op("click", &UIButton::click)
        .op("setInteractable", &UIButton::setInteractable);
}

bool UIButton::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    fireBindings(onClick, Value(), gameObject()->path() + ": UIButton.onClick");
    return true;
}

void UIButton::onEnable() {
    UIWidget::onEnable();
    shownFrame_ = engine().time().frameCount;
}

void UIButton::update() {
    if (pointerPressedHere()) {
        click();
        return;
    }
    if (!hotkey.empty() && engine().time().frameCount != shownFrame_ && engine().module<Input>().pressed(hotkey))
        click();
}

}  // namespace pb
