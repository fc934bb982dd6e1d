#include "engine/render/CameraBoom.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/LineCast.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/JumpButton.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIToggle.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace pb {

PB_REGISTER(CameraBoom);

namespace {

constexpr float kRoomy = 0.6f;    // of the full length: a raised boom this long needs no more raising
constexpr float kShort = 0.4f;    // of the full length: a boom pulled in shorter than this swings up
constexpr float kRaiseStep = 15;  // degrees between the raised angles tried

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
        .field("maxRaise", &CameraBoom::maxRaise)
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

// Whether a finger landing at `screen` lands on a control that takes fingers.
bool CameraBoom::onControl(const Vec2& screen) const {
    for (const TypeInfo* type :
         {&typeOf<Joystick>(), &typeOf<JumpButton>(), &typeOf<UIButton>(), &typeOf<UISlider>(), &typeOf<UIToggle>()})
        for (Component* c : engine().findObjectsOfType(*type))
            if (c->isActiveAndEnabled() && static_cast<UIWidget*>(c)->screenRect().contains(screen)) return true;
    return false;
}

void CameraBoom::lookByTouch() {
    const Input& input = engine().module<Input>();
    if (lookTouch_) {
        const Touch* t = input.touch(lookTouch_);
        if (!t || t->phase == TouchPhase::Ended) {
            lookTouch_ = 0;
        } else {
            const Vec2 d = t->position - lookTouchAt_;
            lookTouchAt_ = t->position;
            look(d.x * dragRate, d.y * dragRate);
            return;
        }
    }
    for (const Touch& t : input.touches())
        if (t.phase == TouchPhase::Began && !onControl(t.position)) {
            lookTouch_ = t.id;
            lookTouchAt_ = t.position;
            look(0, 0);
            return;
        }
}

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
    yaw_ = pitch_ = raise_ = 0;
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
    // Nearer than `minDistance` only where a solid would stand between the camera and the pivot.
    return std::max(clear, std::min(minDistance, std::max(clear, 0.0f)));
}

float CameraBoom::rememberedClear(const Vec3& pivot, const Vec3& direction, float reach) {
    if (rememberedCount_ > 0 && castsChangedWithin(engine(), rememberedStamp_, rememberedLo_, rememberedHi_))
        rememberedCount_ = 0;
    rememberedStamp_ = castStamp(engine());
    for (size_t i = 0; i < rememberedCount_; ++i) {
        const Remembered& r = remembered_[i];
        if (r.pivot == pivot && r.direction == direction && r.reach == reach && r.radius == radius &&
            r.minDistance == minDistance)
            return r.clear;
    }
    const float clear = clearDistance(pivot, direction, reach);
    // The box round this cast's lines: the four outer ones run `radius` off the middle one.
    const Vec3 end = pivot + direction * (reach + radius);
    const Vec3 lo = glm::min(pivot, end) - Vec3(radius), hi = glm::max(pivot, end) + Vec3(radius);
    if (rememberedCount_ == 0) {
        rememberedLo_ = lo;
        rememberedHi_ = hi;
    } else {
        rememberedLo_ = glm::min(rememberedLo_, lo);
        rememberedHi_ = glm::max(rememberedHi_, hi);
    }
    Remembered& slot = remembered_[rememberedCount_ < remembered_.size() ? rememberedCount_++ : rememberedNext_++];
    rememberedNext_ %= remembered_.size();
    slot = {pivot, direction, reach, radius, minDistance, clear};
    return clear;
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
    if (glm::length(pivot - truePivot) > 1e-4f &&
        (lineCast(engine(), truePivot, pivot) || lineCast(engine(), pivot, truePivot))) {
        pivot = truePivot;
        pivotY_ = at.y;
    }

    const Input& input = engine().module<Input>();
    if (input.pointerHeld(1)) {
        const Vec2 d = input.pointerDelta();
        look(d.x * dragRate, d.y * dragRate);
    }
    if (lookStick.x != 0 || lookStick.y != 0) look(lookStick.x * stickRate * dt, lookStick.y * stickRate * dt);
    lookByTouch();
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
    auto boomAt = [&](float pitch) { return glm::normalize(turn * (angleAxis(pitch, pitchAxis) * localDir)); };
    const float full = fullDistance();
    auto clearAt = [&](float pitch) { return rememberedClear(pivot, boomAt(pitch), full); };

    // Where low furniture or a corner leaves the boom too short, it swings up over the pet: at
    // once to the lowest angle that gives room, and back down slowly once the way is clear. A
    // wall some way behind only pulls it in: swung up there it would look straight down.
    float wanted = 0;
    float best = clearAt(pitch_);
    if (best < full * kShort) {
        for (float raise = kRaiseStep; raise <= maxRaise + 1e-3f; raise += kRaiseStep) {
            const float c = clearAt(pitch_ + raise);
            if (c > best + 0.05f) {
                best = c;
                wanted = raise;
            }
            if (c >= full * kRoomy) break;
        }
    }
    float clear = 0;
    if (wanted < raise_) {
        // Coming down, as long as the way down has as much room as the angle wanted.
        const float eased = raise_ + (wanted - raise_) * clamp01(static_cast<double>(dt) * returnRate);
        clear = clearAt(pitch_ + eased);
        if (clear + 0.05f >= best) raise_ = eased;
        else raise_ = wanted;
    } else {
        raise_ = wanted;
    }
    const float pitch = pitch_ + raise_;
    const Vec3 direction = boomAt(pitch);
    clear = std::min(clearAt(pitch), full);
    if (clear < distance_) distance_ = clear;  // in at once
    else distance_ += (clear - distance_) * clamp01(static_cast<double>(dt) * returnRate);

    pivot_ = pivot;
    transform().setPosition(pivot + direction * distance_);
    transform().setRotation(glm::normalize(turn * angleAxis(pitch, pitchAxis) * view_));
}

}  // namespace pb
