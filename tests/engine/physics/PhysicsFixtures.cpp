/*
 * Builds the objects that the physics tests share and keeps the record of contacts heard. The
 * recorders append to two lists common to the whole process, which is why the PhysicsTest fixture
 * clears them before each test.
 */
#include "PhysicsFixtures.h"

#include <glm/geometric.hpp>

namespace pbtest {

PB_REGISTER(PhContactRecorder);

// The list is made on first use and returned by reference, so recorders and tests work on the same
// one.
std::vector<std::string>& heard() {
    static std::vector<std::string> list;
    return list;
}

std::vector<float>& enterSpeeds() {
    static std::vector<float> list;
    return list;
}

void PhContactRecorder::note(const char* what, pb::Collider& other) {
    heard().push_back(name() + " " + what + " " + other.name());
}

void PhContactRecorder::onCollisionEnter(const pb::Collision& c) {
    note("collision-enter", *c.collider);
    enterSpeeds().push_back(glm::length(c.relativeVelocity));
    lastEnter = c;
}

pb::GameObject* box(pb::Engine& e, const std::string& name, pb::Vec3 pos, pb::Vec3 size, pb::GameObject* parent) {
    pb::GameObject* g = e.createObject(name, parent);
    g->transform().setPosition(pos);
    g->addComponent<pb::BoxCollider>()->size = size;
    return g;
}

pb::GameObject* ball(pb::Engine& e, const std::string& name, pb::Vec3 pos, float radius) {
    pb::GameObject* g = e.createObject(name);
    g->transform().setPosition(pos);
    g->addComponent<pb::SphereCollider>()->radius = radius;
    return g;
}

pb::Rigidbody* body(pb::GameObject* g, float mass, bool kinematic) {
    auto* rb = g->addComponent<pb::Rigidbody>();
    rb->mass = mass;
    rb->isKinematic = kinematic;
    return rb;
}

PhContactRecorder* record(pb::GameObject* g) { return g->addComponent<PhContactRecorder>(); }

// The box is 1 thick, so its centre lies half a unit below the wanted top: a top of 0 puts the
// centre at y = -0.5.
pb::GameObject* floor(pb::Engine& e, float top, float size) {
    return box(e, "Floor", pb::Vec3(0, top - 0.5f, 0), pb::Vec3(size, 1, size));
}

}  // namespace pbtest
