/*
 * Routes a pointer press, the hotkey and the reflected operation through click(), so they share
 * its checks, sound and bindings.
 */
#include "engine/ui/UIButton.h"

#include "engine/audio/AudioSource.h"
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
        .field("clickSound", &UIButton::clickSound)
        .op("click", &UIButton::click)
        .op("setInteractable", &UIButton::setInteractable);
}

bool UIButton::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    if (!clickSound.empty()) AudioSource::playClipAtPoint(engine(), clickSound, transform().position());
    fireBindings(onClick, Value(), gameObject()->path() + ": UIButton.onClick");
    return true;
}

void UIButton::onEnable() {
    UIWidget::onEnable();
    // Remembered for update(): a button enabled in frame 40 ignores its hotkey in frame 40 and
    // answers it from 41 on.
    shownFrame_ = engine().time().frameCount;
}

void UIButton::update() {
    if (pointerPressedHere()) {
        click();
        // A press and the hotkey in the same frame make one click, not two.
        return;
    }
    if (!hotkey.empty() && engine().time().frameCount != shownFrame_ && engine().module<Input>().pressed(hotkey))
        click();
}

}  // namespace pb
