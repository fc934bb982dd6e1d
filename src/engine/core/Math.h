#pragma once
// Vectors, rotations and colours. Y is up; a yaw of t degrees turns forward (0,0,1) into
// (sin t, 0, cos t). Euler angles (x, y, z) in degrees apply roll about z, then pitch about x,
// then yaw about y; angles read back lie in 0..360.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace pb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

Quat quatFromEuler(const Vec3& degrees);
Vec3 eulerFromQuat(const Quat& q);  // degrees, each in [0, 360)
Quat angleAxis(float degrees, const Vec3& axis);
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
float wrapDegrees(float degrees);  // into [0, 360)

}  // namespace pb
