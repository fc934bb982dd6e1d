#include "engine/render/CameraBoom.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/LineCast.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace pb {

PB_REGISTER(CameraBoom);

namespace {

float clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

// The target's heading alone: a tilted target does not tilt the view.
Quat heading(const Transform& t) {
    Vec3 f = t.forward();
    f.y = 0;
    if (glm::dot(f, f) < 1e-8f) return Quat(1, 0, 0, 0);
    return lookRotation(glm::normalize(f), kUp);
}

}  // namespace

void CameraBoom::reflect(TypeBuilder<CameraBoom>& t) {
    t.field("target", &CameraBoom::target)
        .field("offset", &CameraBoom::offset)
        .field("tilt", &CameraBoom::tilt)
        .field("pivotHeight", &CameraBoom::pivotHeight)
        .field("radius", &CameraBoom::radius)
        .field("minDistance", &CameraBoom::minDistance)
        .field("returnRate", &CameraBoom::returnRate)
        .field("verticalLag", &CameraBoom::verticalLag)
        .field("maxLag", &CameraBoom::maxLag)
        .field("maxYaw", &CameraBoom::maxYaw)
        .field("maxPitch", &CameraBoom::maxPitch)
        .field("springBack", &CameraBoom::springBack)
        .field("dragRate", &CameraBoom::dragRate)
        .field("stickRate", &CameraBoom::stickRate)
        .field("lookStick", &CameraBoom::lookStick);
}

std::string CameraBoom::validateLoaded() const {
    if (!(radius >= 0) || !(minDistance >= 0) || !(maxLag >= 0))
        return fmt::format("CameraBoom: radius, minDistance and maxLag must not be negative ({}, {}, {})", radius,
                           minDistance, maxLag);
    return {};
}

void CameraBoom::capture() {
    offset_ = offset - kUp * pivotHeight;
    if (glm::dot(offset_, offset_) < 1e-8f) offset_ = Vec3(0, 0, -1e-3f);
    view_ = angleAxis(tilt, kRight);
    if (!captured_) distance_ = fullDistance();
    captured_ = true;
}

void CameraBoom::start() { capture(); }

void CameraBoom::look(float yawDegrees, float pitchDegrees) {
    yaw_ = std::clamp(yaw_ + yawDegrees, -maxYaw, maxYaw);
    pitch_ = std::clamp(pitch_ + pitchDegrees, -maxPitch, maxPitch);
    looked_ = true;
}

Vec3 CameraBoom::focus() const {
    if (!target) return transform().position();
    return target->transform().position() + kUp * pivotHeight;
}

void CameraBoom::snap() {
    placed_ = false;
    distance_ = fullDistance();
    yaw_ = pitch_ = 0;
    looked_ = false;
    const float keepRate = returnRate;
    returnRate = 1e9f;  // one frame that goes all the way out
    lateUpdate();
    returnRate = keepRate;
}

float CameraBoom::clearDistance(const Vec3& pivot, const Vec3& direction, float reach) const {
    // Round the middle line, four more at `radius`, all from the pivot, so that a wall the middle
    // line misses at a corner still stops the camera.
    const Vec3 side = glm::normalize(glm::cross(kUp, direction)) * radius;
    const Vec3 lift = glm::normalize(glm::cross(direction, side)) * radius;
    const Vec3 end = pivot + direction * (reach + radius);
    const std::array<Vec3, 5> ends{end, end + side, end - side, end + lift, end - lift};
    float clear = reach;
    for (const Vec3& e : ends) {
        RaycastHit hit;
        if (!lineCast(engine(), pivot, e, hit)) continue;
        // How far along the boom the hit lies, less the room the camera needs.
        const float along = glm::dot(hit.point - pivot, direction) - radius;
        clear = std::min(clear, along);
    }
    return std::max(clear, minDistance);
}

void CameraBoom::lateUpdate() {
    if (!target) return;
    capture();
    const float dt = static_cast<float>(engine().time().deltaTime);
    const Transform& t = target->transform();
    const Vec3 at = t.position();

    // The pivot's height trails the target's, and never through a floor or a table top.
    if (!placed_) {
        pivotY_ = at.y;
        placed_ = true;
    } else {
        pivotY_ += (at.y - pivotY_) * clamp01(static_cast<double>(dt) * verticalLag);
        pivotY_ = std::clamp(pivotY_, at.y - maxLag, at.y + maxLag);
    }
    const Vec3 truePivot = at + kUp * pivotHeight;
    Vec3 pivot(at.x, pivotY_ + pivotHeight, at.z);
    if (glm::length(pivot - truePivot) > 1e-4f && lineCast(engine(), truePivot, pivot)) {
        pivot = truePivot;
        pivotY_ = at.y;
    }

    const Input& input = engine().module<Input>();
    if (input.pointerHeld(1)) {
        const Vec2 d = input.pointerDelta();
        look(d.x * dragRate, d.y * dragRate);
    }
    if (lookStick.x != 0 || lookStick.y != 0) look(lookStick.x * stickRate * dt, lookStick.y * stickRate * dt);
    // Look-around springs back when nobody holds it.
    if (!looked_) {
        const float k = clamp01(static_cast<double>(dt) * springBack);
        yaw_ -= yaw_ * k;
        pitch_ -= pitch_ * k;
        if (std::abs(yaw_) < 0.01f) yaw_ = 0;
        if (std::abs(pitch_) < 0.01f) pitch_ = 0;
    }
    looked_ = false;

    const Quat turn = heading(t) * angleAxis(yaw_, kUp);
    const Vec3 localDir = glm::normalize(offset_);
    // Pitching up raises the camera round the pivot.
    Vec3 pitchAxis = glm::cross(localDir, kUp);
    if (glm::dot(pitchAxis, pitchAxis) < 1e-8f) pitchAxis = kRight;
    const Quat bend = angleAxis(pitch_, pitchAxis);
    const Vec3 direction = glm::normalize(turn * (bend * localDir));

    const float full = fullDistance();
    const float clear = std::min(clearDistance(pivot, direction, full), full);
    if (clear < distance_) distance_ = clear;  // in at once
    else distance_ += (clear - distance_) * clamp01(static_cast<double>(dt) * returnRate);

    transform().setPosition(pivot + direction * distance_);
    transform().setRotation(glm::normalize(turn * bend * view_));
}

}  // namespace pb
