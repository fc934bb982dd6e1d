#pragma once
// A slider, 0..1. A change of value (by a drag or setValue) calls its change bindings; those
// without an argument of their own get the new value when their operation takes a float. With
// `steps` of 2 or more it only stands on that many evenly spaced positions (5: 0, 0.25 .. 1).
#include "engine/ui/UIBinding.h"
#include "engine/ui/UIWidget.h"

namespace pb {

class UISlider : public UIWidget {
    PB_COMPONENT(UISlider)
public:
    float value = 0;
    bool interactable = true;
    int steps = 0;      // 0 (or 1): continuous
    bool ring = false;  // shown as a ring round its rectangle's centre, filling clockwise from the top
    UIBindings onChange;

    static void reflect(TypeBuilder<UISlider>& t);

    void awake() override;
    void update() override;  // a pointer drag that began on the slider sets it
    // Clamps to 0..1 and to the nearest step; calls the bindings when the value changed.
    void setValue(float v);
    // The position the slider would stand on for v.
    float snapped(float v) const;

private:
    bool dragging_ = false;
};

}  // namespace pb
