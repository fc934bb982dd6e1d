#pragma once
// The on-screen stick: axes "Vertical" and "Horizontal" in -1..1, each the raw deflection times
// its speed, clamped; so a speed of 0 freezes an axis. Driven by pointer drags on its rectangle,
// by a touch that began on it (one at a time, and only while the pointer does not steer it, as a
// window's first finger is both), by W/S/Up/Down and A/D/Left/Right, and by scripts. While it is
// dragged (pointer, touch, a movement key, or a script's drag) it has fired its drag-start
// bindings; when the last of these lets go it fires its drag-end bindings. The sideways axis
// turns `turnTarget` about the world's Y.
#include "engine/ui/JoystickKit.h"
#include "engine/ui/UIBinding.h"
#include "engine/ui/UIWidget.h"

#include <string_view>

namespace pb {

class Joystick : public UIWidget {
    PB_COMPONENT(Joystick)
public:
    float verticalSpeed = 1;
    float horizontalSpeed = 1;
    UIBindings onDragStart;
    UIBindings onDragEnd;
    Ref<GameObject> turnTarget;
    float turnRate = 90;  // degrees per second at full sideways deflection
    bool useKeys = true;

    static void reflect(TypeBuilder<Joystick>& t);

    // The first active stick's axis, for any component: 0 when there is none or the name is unknown.
    static float axis(std::string_view name);
    static float axis(Engine& engine, std::string_view name);

    float axisValue(JoystickAxis a) const;
    float raw(JoystickAxis a) const { return raw_[static_cast<int>(a)]; }
    bool dragging() const { return dragSources_ != 0; }
    bool pointerDragging() const { return (dragSources_ & kPointer) != 0; }
    int dragTouch() const { return dragTouch_; }  // the steering touch's id, 0 when none

    void onEnable() override;
    void onDisable() override;
    void update() override;  // turns the turn target

    void setVerticalSpeed(float s) { verticalSpeed = s; }
    void setHorizontalSpeed(float s) { horizontalSpeed = s; }
    // A script's drag; fires the bindings when the stick was not already dragged.
    void beginDrag() { setDragSource(kScript, true); }
    void endDrag() { setDragSource(kScript, false); }

    // ---- for the kit's input step ----
    static constexpr unsigned kPointer = 1, kKeys = 2, kScript = 4, kTouch = 8;
    void setRaw(float vertical, float horizontal) {
        raw_[0] = vertical;
        raw_[1] = horizontal;
    }
    void setDragSource(unsigned source, bool on);
    void setDragTouch(int id) {
        dragTouch_ = id;
        setDragSource(kTouch, id != 0);
    }

private:
    float raw_[2] = {0, 0};
    unsigned dragSources_ = 0;
    int dragTouch_ = 0;
};

}  // namespace pb
