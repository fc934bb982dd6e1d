#pragma once
// A button: a click calls its click bindings in order. An optional label is its caption. A
// `hotkey` (a key name, "" for none) clicks a shown button as well, except on the frame the
// button was shown: one press that opens a panel does not also press the panel's own button.
// A `clickSound` (a clip name, "" for none) is heard on every click that calls the bindings.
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
    std::string hotkey;
    std::string clickSound;

    static void reflect(TypeBuilder<UIButton>& t);

    void onEnable() override;
    void update() override;  // a pointer press on the button, or its hotkey, clicks it
    // Calls the bindings; false (and nothing called) when the button is not interactable, disabled
    // or inactive.
    bool click();
    void setInteractable(bool on) { interactable = on; }
    std::string captionText() const { return caption ? caption->text : std::string(); }

private:
    uint64_t shownFrame_ = ~uint64_t{0};
};

}  // namespace pb
