#pragma once
// A slider, 0..1. A change of value (by a drag or setValue) calls its change bindings; those
// without an argument of their own get the new value when their operation takes a float.
#include "engine/ui/UIBinding.h"
#include "engine/ui/UIWidget.h"

namespace pb {

class UISlider : public UIWidget {
    PB_COMPONENT(UISlider)
public:
    float value = 0;
    bool interactable = true;
    bool ring = false;  // shown as a ring round its rectangle's centre, filling clockwise from the top
    UIBindings onChange;

    static void reflect(TypeBuilder<UISlider>& t);

    void awake() override;
    void update() override;  // a pointer drag that began on the slider sets it
    // Clamps to 0..1; calls the bindings when the value changed.
    void setValue(float v);

private:
    bool dragging_ = false;
};

}  // namespace pb
