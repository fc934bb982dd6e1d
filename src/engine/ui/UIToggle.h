#pragma once
// An on/off toggle. A change calls its change bindings; those without an argument of their own
// get the new value when their operation takes a bool.
#include "engine/ui/UIBinding.h"
#include "engine/ui/UIWidget.h"

namespace pb {

class UIToggle : public UIWidget {
    PB_COMPONENT(UIToggle)
public:
    bool value = false;
    bool interactable = true;
    UIBindings onChange;

    static void reflect(TypeBuilder<UIToggle>& t);

    void update() override;  // a pointer press on the toggle flips it
    void setValue(bool v);
    void toggle() { setValue(!value); }
};

}  // namespace pb
