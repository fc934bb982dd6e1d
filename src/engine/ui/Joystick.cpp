/*
 * Turns the raw deflection and drag bits that JoystickKit::sample() writes into clamped axis
 * values, drag bindings and a turning target. Enabling enters the stick in the kit's list and
 * disabling takes it out, so the static lookups find it only in between. The drag sources share
 * one bit mask, and bindings fire only when that mask leaves or returns to zero.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace pb {

PB_REGISTER(Joystick);

void Joystick::reflect(TypeBuilder<Joystick>& t) {
    t.base<UIWidget>()
        .field("verticalSpeed", &Joystick::verticalSpeed)
        .field("horizontalSpeed", &Joystick::horizontalSpeed)
        .field("onDragStart", &Joystick::onDragStart)
        .field("onDragEnd", &Joystick::onDragEnd)
        .field("turnTarget", &Joystick::turnTarget)
        .field("turnRate", &Joystick::turnRate)
        .field("useKeys", &Joystick::useKeys)
        .op("setVerticalSpeed", &Joystick::setVerticalSpeed)
        .op("setHorizontalSpeed", &Joystick::setHorizontalSpeed)
        .op("beginDrag", &Joystick::beginDrag)
        .op("endDrag", &Joystick::endDrag);
}

float Joystick::axis(std::string_view name) {
    Engine* e = Engine::current();
    return e ? axis(*e, name) : 0.0f;
}

float Joystick::axis(Engine& engine, std::string_view name) {
    auto a = joystickAxisFromName(name);
    const JoystickKit* kit = engine.findModule<JoystickKit>();
    const Joystick* stick = kit ? kit->first() : nullptr;
    return a && stick ? stick->axisValue(*a) : 0.0f;
}

float Joystick::axisValue(JoystickAxis a) const {
    float speed = a == JoystickAxis::Vertical ? verticalSpeed : horizontalSpeed;
    // Raw 0.5 at speed 3 gives 1.5, clamped to 1; a negative speed reverses the axis.
    return std::clamp(raw(a) * speed, -1.0f, 1.0f);
}

void Joystick::onEnable() { engine().module<JoystickKit>().add(*this); }

void Joystick::onDisable() {
    // A stick switched off lets go: the game hears the drag end and the axes read 0. One being
    // destroyed only lets go, since what its bindings reach may be going too.
    if (gameObject()->destroyPending()) dragSources_ = 0;
    setDragSource(kPointer | kKeys | kScript, false);
    setRaw(0, 0);
    engine().module<JoystickKit>().remove(*this);
}

void Joystick::setDragSource(unsigned source, bool on) {
    // Read before the mask changes. With pointer and keys both down the mask is 3: clearing keys
    // leaves 1 and fires nothing, clearing the pointer then leaves 0 and fires the drag end.
    bool was = dragging();
    dragSources_ = on ? dragSources_ | source : dragSources_ & ~source;
    if (dragging() == was) return;
    std::string who = gameObject()->path() + (was ? ": Joystick.onDragEnd" : ": Joystick.onDragStart");
    fireBindings(was ? onDragEnd : onDragStart, Value(), who);
}

void Joystick::update() {
    GameObject* target = turnTarget.get();
    if (!target) return;
    // At rate 90, full deflection and a 0.02 s frame this is 1.8 degrees.
    float degrees = turnRate * axisValue(JoystickAxis::Horizontal) * static_cast<float>(engine().time().deltaTime);
    if (degrees != 0) target->transform().rotate(Vec3(0, degrees, 0), true);
}

}  // namespace pb
