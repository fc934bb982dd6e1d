#pragma once
// The on-screen joystick's engine side: it knows every stick, samples their input at the frame's
// input step (keys, pointer drags, and axis values a script holds) and answers which stick the
// game reads: the first one that is active and enabled.
#include "engine/core/Engine.h"

#include <optional>
#include <string_view>
#include <vector>

namespace pb {

class Input;
class Joystick;

enum class JoystickAxis { Vertical, Horizontal };
std::optional<JoystickAxis> joystickAxisFromName(std::string_view name);  // "Vertical", "Horizontal"

class JoystickKit final : public EngineModule {
public:
    explicit JoystickKit(Engine& engine);

    void add(Joystick& stick);
    void remove(Joystick& stick);
    Joystick* first() const;

    // Raw input in -1..1 that a script holds until it sets another value; added to keys and drags.
    void setHeldAxis(JoystickAxis axis, float raw);
    float heldAxis(JoystickAxis axis) const { return held_[static_cast<int>(axis)]; }

    // The input step.
    void sample();

private:
    Input& input_;
    std::vector<Ref<Joystick>> sticks_;
    float held_[2] = {0, 0};
};

}  // namespace pb
