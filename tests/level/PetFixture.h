#pragma once
// A pet on a floor, built in code the way the pet prefab builds it: a carrier with the character
// controller, the body with kockaskript and its animator, a stick and two jump sliders. The level
// is an empty scene of the chosen name, since the level's name changes the pet's rules.
#include "QuietLog.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/input/Keys.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/JoystickKit.h"
#include "engine/ui/UISlider.h"
#include "level/kockaskript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace pbtest {

class PetTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void TearDown() override;

    // Loads the empty level `level` (single play unless told) and builds the pet in it.
    void makePet(const std::string& level, bool single = true);
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
    }
    // Frames until the pet stands on the floor (at most two seconds).
    void settle();
    void holdStick(float raw) { engine->module<pb::JoystickKit>().setHeldAxis(pb::JoystickAxis::Vertical, raw); }
    void key(pb::Key k, bool down);
    float height() const { return carrier->transform().position().y; }

    pbtest::QuietLog quiet_;
    std::filesystem::path dir;
    std::unique_ptr<pb::Engine> engine;
    pb::GameObject* carrier = nullptr;
    pb::GameObject* body = nullptr;
    pb::CharacterController* cc = nullptr;
    pb::kockaskript* pet = nullptr;
    pb::Animator* animator = nullptr;
    pb::Joystick* stick = nullptr;
    pb::UISlider* slider = nullptr;
    pb::UISlider* slider2 = nullptr;
};

}  // namespace pbtest
