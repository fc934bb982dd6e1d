// Scenario commands for physics: contacts delivered without simulating them, a rigid body's
// velocity, and whether a character controller stands on the ground.
//   trigger enter|exit OBJECT OTHER   collide OBJECT OTHER SPEED   velocity OBJECT x,y,z
//   grounded OBJECT (expression)
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scenario/ScenarioExtensions.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/ScriptValue.h"
#include "engine/scenario/Selector.h"

#include <glm/geometric.hpp>

namespace pb::scenario {

namespace {

Collider& firstCollider(GameObject& g) {
    auto* c = g.getComponent<Collider>();
    if (!c) throw ScriptError("'" + g.name() + "' has no collider");
    return *c;
}

// The phase word is checked when the action is built, but the objects are looked up each time it
// runs, so they need not exist before then.
Action triggerCommand(const ScenarioRunner&, const Args& a) {
    ContactPhase phase;
    if (a[0].text == "enter") phase = ContactPhase::Enter;
    else if (a[0].text == "exit") phase = ContactPhase::Exit;
    else throw ScriptError("trigger takes 'enter' or 'exit', got '" + a[0].text + "'");
    return [phase, self = Selector::parse(a[1].text), other = Selector::parse(a[2].text)](ScenarioRunner& r) {
        GameObject& g = self.require(r.engine());
        Collider& c = firstCollider(other.require(r.engine()));
        // Only OBJECT and its body's object hear this; OTHER is not told. No contact pair is
        // recorded either, so the next physics step neither continues nor ends this contact.
        PhysicsWorld::deliverTrigger(g, g.getComponentInParent<Rigidbody>(), c, phase);
    };
}

Action collideCommand(const ScenarioRunner&, const Args& a) {
    auto speed = a[2].quoted ? std::nullopt : parseNumber(a[2].text);
    if (!speed || *speed < 0) throw ScriptError("the speed must be a number of at least 0, got '" + a[2].text + "'");
    // Must come before the cast to float below: 1e39, for one, is above the largest float, about
    // 3.4e38.
    if (!parseFloat(a[2].text)) throw ScriptError("the speed '" + a[2].text + "' is beyond the float range");
    return [self = Selector::parse(a[0].text), other = Selector::parse(a[1].text),
            s = static_cast<float>(*speed)](ScenarioRunner& r) {
        GameObject& g = self.require(r.engine());
        Collider& c = firstCollider(other.require(r.engine()));
        const Vec3 at = c.transform().position();
        const Vec3 apart = g.transform().position() - at;
        // The normal points from OTHER towards the receiver, as in a simulated contact: with
        // OBJECT 3 units above OTHER it is (0, 1, 0). Objects at the same place give no direction
        // to normalize, so up stands in.
        const Vec3 normal = glm::length(apart) > 1e-6f ? glm::normalize(apart) : kUp;
        // The speed always acts straight down, whatever the normal: 5 gives (0, -5, 0). The single
        // contact sits at OTHER's position with no overlap.
        Collision hit{
            &c, c.gameObject(), c.gameObject()->getComponentInParent<Rigidbody>(), Vec3(0, -s, 0), {{at, normal, 0}}};
        PhysicsWorld::deliverCollision(g, g.getComponentInParent<Rigidbody>(), hit, ContactPhase::Enter);
    };
}

Action velocityCommand(const ScenarioRunner&, const Args& a) {
    auto v = a[1].quoted ? std::nullopt : parseVector(a[1].text);
    // parseVector can yield a value of another kind, so only a Vec3 is let through.
    std::optional<Vec3> velocity = v && v->kind() == Kind::Vec3 ? v->toVec3() : std::nullopt;
    if (!velocity) throw ScriptError("the velocity must be x,y,z, got '" + a[1].text + "'");
    return [target = Selector::parse(a[0].text), vel = *velocity](ScenarioRunner& r) {
        GameObject& g = target.require(r.engine());
        // Looks on the object itself, not its parents as trigger and collide do, so a child of a
        // body is an error here.
        auto* rb = g.getComponent<Rigidbody>();
        if (!rb) throw ScriptError("'" + g.name() + "' has no rigid body");
        rb->setVelocity(vel);
    };
}

Evaluator groundedExpression(const ScenarioRunner&, const Args& a) {
    return [target = Selector::parse(a[0].text)](ScenarioRunner& r) {
        GameObject& g = target.require(r.engine());
        auto* cc = g.getComponent<CharacterController>();
        if (!cc) throw ScriptError("'" + g.name() + "' has no character controller");
        return Value(cc->isGrounded());
    };
}

// The handlers index their arguments without checking how many there are, so the counts given here
// must cover the highest index each one reads.
void addPhysicsCommands(ScenarioRunner& r) {
    r.addCommand("trigger", {3, 3, "enter|exit OBJECT OTHER", triggerCommand});
    r.addCommand("collide", {3, 3, "OBJECT OTHER SPEED", collideCommand});
    r.addCommand("velocity", {2, 2, "OBJECT x,y,z", velocityCommand});
    r.addExpression("grounded", {1, 1, "OBJECT", groundedExpression});
}

}  // namespace

// Constructed during static initialization, which is how the commands get in without a call from
// elsewhere in this file.
static const ScenarioExtension physicsCommands(&addPhysicsCommands);

}  // namespace pb::scenario
