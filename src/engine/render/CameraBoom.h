#pragma once
// A follow camera on a boom: it stands at `offset` from `target` (in the target's heading frame)
// looking ahead and `tilt` degrees down, turns with the target's heading, and never lets a solid
// stand between itself and the point it looks at. The rig (offset, tilt, pivot) is level data.
//
// Every frame, after the updates:
//   - the pivot, `pivotHeight` above the target, trails the target's height changes at
//     `verticalLag` per second (never more than `maxLag` behind, and never through a solid), so
//     that a jump or a fall reads as motion and the view settles on the landing;
//   - the boom runs from the pivot along the placed offset, turned by the look-around angles;
//     line casts from the pivot along it (one down the middle, four round it at `radius`) find
//     the nearest solid, and the camera comes in to `radius` short of it at once (to no nearer
//     than `minDistance`), going back out at `returnRate` per second once the way is clear;
//   - where that leaves the boom short (low furniture, a corner), it swings up over the pet, by
//     up to `maxRaise` degrees: at once to the lowest angle with room, back down at `returnRate`;
//   - look-around: `look()` turns the boom by up to `maxYaw` and `maxPitch` degrees; a drag with
//     the right mouse button looks by `dragRate` degrees a reference pixel, and `lookStick` (a
//     held stick, each axis -1..1) by `stickRate` degrees a second; a finger that lands on no
//     control (the second one, while the first steers) looks by `dragRate` degrees a reference
//     pixel as it moves, until it lifts; when nothing looks for a frame, the angles spring back
//     at `springBack` per second.
// The renderer cuts away what still stands between the camera and `focus()`.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <array>
#include <cstdint>

namespace pb {

class CameraBoom : public Component {
    PB_COMPONENT(CameraBoom)
public:
    Ref<GameObject> target;
    Vec3 offset{0, 1.3f, -1.85f};
    float tilt = 22;
    float pivotHeight = 0.35f;
    float radius = 0.12f;
    float minDistance = 0.2f;
    float returnRate = 3;
    float verticalLag = 5;
    float maxLag = 0.6f;
    float maxYaw = 150;
    float maxPitch = 35;
    float springBack = 4;
    float maxRaise = 75;
    float dragRate = 0.3f;
    float stickRate = 120;
    Vec2 lookStick{0};  // x turns, y raises

    static void reflect(TypeBuilder<CameraBoom>& t);
    std::string validateLoaded() const override;

    void start() override;
    void lateUpdate() override;

    // Turns the view by these degrees for this frame (a positive yaw turns it
    // clockwise seen from above, a positive pitch raises the camera round the pivot).
    void look(float yawDegrees, float pitchDegrees);
    // The point the camera keeps in sight: the target's, `pivotHeight` above it.
    Vec3 focus() const;
    // The point the boom turns about this frame: below the focus while the pivot trails a rise.
    Vec3 pivot() const { return pivot_; }
    float distance() const { return distance_; }
    float fullDistance() const { return glm::length(offset_); }
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    float raise() const { return raise_; }
    // Puts the camera where it rests, with no lag, pull-in or look-around left.
    void snap();

private:
    void capture();  // reads the rig's fields
    float clearDistance(const Vec3& pivot, const Vec3& direction, float reach) const;
    // clearDistance, from what the casts found last time while nothing solid near their lines
    // has changed since: a camera over a pet at rest casts nothing.
    float rememberedClear(const Vec3& pivot, const Vec3& direction, float reach);
    void lookByTouch();
    bool onControl(const Vec2& screen) const;

    Vec3 offset_{0, 1, -2};  // from the pivot, in the target's frame
    Quat view_{1, 0, 0, 0};  // the camera's rotation in the target's frame
    bool captured_ = false;
    bool placed_ = false;  // the pivot height has been set once
    float pivotY_ = 0;
    Vec3 pivot_{0};
    float distance_ = 0;
    float yaw_ = 0, pitch_ = 0;
    float raise_ = 0;      // degrees the boom swung up to find room
    bool looked_ = false;  // look() was called since the last frame
    int lookTouch_ = 0;    // the finger that looks round, 0 for none
    Vec2 lookTouchAt_{0};  // where it was last frame
    struct Remembered {
        Vec3 pivot, direction;
        float reach, radius, minDistance;
        float clear;
    };
    std::array<Remembered, 8> remembered_{};
    size_t rememberedCount_ = 0, rememberedNext_ = 0;
    uint64_t rememberedStamp_ = 0;
    Vec3 rememberedLo_{0}, rememberedHi_{0};  // round every remembered cast's lines
};

}  // namespace pb
