#pragma once
// A button: a click calls its click bindings in order. An optional label is its caption.
#include "engine/ui/UIBinding.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIWidget.h"

namespace pb {

class UIButton : public UIWidget {
    PB_COMPONENT(UIButton)
public:
    bool interactable = true;
    UIBindings onClick;
    Ref<UILabel> caption;

    static void reflect(TypeBuilder<UIButton>& t);

    void update() override;  // a pointer press on the button clicks it
    // Calls the bindings; false (and nothing called) when the button is not interactable, disabled
    // or inactive.
    bool click();
    void setInteractable(bool on) { interactable = on; }
    std::string captionText() const { return caption ? caption->text : std::string(); }
};

}  // namespace pb
