#pragma once
// Small physics scenes built in code, and a component that records the contacts it hears.
#include "QuietLog.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pbtest {

// Every contact heard, "SELF event OTHER", in order.
std::vector<std::string>& heard();
// The relative speed of every collision-enter heard.
std::vector<float>& enterSpeeds();

class PhContactRecorder : public pb::Component {
    PB_COMPONENT(PhContactRecorder)
public:
    bool stays = false;  // record stays too
    void onTriggerEnter(pb::Collider& o) override { note("trigger-enter", o); }
    void onTriggerStay(pb::Collider& o) override {
        if (stays) note("trigger-stay", o);
    }
    void onTriggerExit(pb::Collider& o) override { note("trigger-exit", o); }
    void onCollisionEnter(const pb::Collision& c) override;
    void onCollisionStay(const pb::Collision& c) override {
        if (stays) note("collision-stay", *c.collider);
    }
    void onCollisionExit(const pb::Collision& c) override { note("collision-exit", *c.collider); }
    pb::Collision lastEnter;

private:
    void note(const char* what, pb::Collider& other);
};

// A quiet engine with the contact records cleared.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        heard().clear();
        enterSpeeds().clear();
    }
    pbtest::QuietLog quiet_;
    pb::Engine engine;
};

// One frame of exactly one fixed step.
inline void steps(pb::Engine& e, int n = 1) {
    for (int i = 0; i < n; ++i) e.frame(0.02);
}

pb::GameObject* box(pb::Engine& e, const std::string& name, pb::Vec3 pos, pb::Vec3 size = pb::Vec3(1),
                    pb::GameObject* parent = nullptr);
pb::GameObject* ball(pb::Engine& e, const std::string& name, pb::Vec3 pos, float radius = 0.5f);
pb::Rigidbody* body(pb::GameObject* g, float mass = 1, bool kinematic = false);
PhContactRecorder* record(pb::GameObject* g);
pb::GameObject* floor(pb::Engine& e, float top = 0, float size = 40);

}  // namespace pbtest
