/*
 * Keeps an animator disabled from start until a press enables it, and schedules the button's
 * removal at that press.
 */
#include "shell/play_anim_on_ui_button.h"

#include "engine/core/Engine.h"

namespace pb {

PB_REGISTER(play_anim_on_ui_button);

void play_anim_on_ui_button::reflect(TypeBuilder<play_anim_on_ui_button>& t) {
    t.field("Text", &play_anim_on_ui_button::Text)
        .field("ani", &play_anim_on_ui_button::ani)
        .field("yourcanvas", &play_anim_on_ui_button::yourcanvas)
        .op("Press", &play_anim_on_ui_button::Press);
}

void play_anim_on_ui_button::start() {
    if (Text) button_ = Ref<UIButton>(Text->getComponent<UIButton>());
    if (ani) ani->setEnabled(false);
    if (yourcanvas) yourcanvas->setActive(true);
}

void play_anim_on_ui_button::Press() {
    if (button_) {
        button_->setEnabled(true);
        // Only the button component is destroyed, not the object carrying it.
        engine().destroy(button_.get(), 1.0);
    }
    if (ani) ani->setEnabled(true);
    if (yourcanvas) yourcanvas->setActive(true);
}

}  // namespace pb
