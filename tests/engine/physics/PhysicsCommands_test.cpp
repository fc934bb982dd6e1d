/*
 * Plays short scenario scripts on a small scene and checks their output, exit code and effect on
 * the scene. The fixture's constructor builds the scene, and play parses a script and then runs it
 * on that same engine, so bad arguments show up before anything runs and missing components only
 * during the run. Contacts are checked through the log, where the ContactLog components write what
 * they hear.
 */
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scenario/ScenarioRunner.h"
#include "samples/ContactLog.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace pb;
using namespace pb::scenario;

namespace {

// A trigger Zone, a Ball with a rigid body (its collider on a child, Ball/Skin), a Hero on
// the ground, each logging its contacts.
class PhysicsCommandsTest : public ::testing::Test {
protected:
    PhysicsCommandsTest() {
        Log::instance().clearHistory();
        GameObject* zone = engine.createObject("Zone");
        zone->addComponent<BoxCollider>()->isTrigger = true;
        zone->addComponent<ContactLog>();
        GameObject* ball = engine.createObject("Ball");
        // The ball hangs at y = 3, clear of the zone, with gravity off: contacts come from the
        // script's commands alone, and only the velocity it sets moves the ball.
        ball->transform().setPosition(Vec3(0, 3, 0));
        ball->addComponent<Rigidbody>()->useGravity = false;
        ball->addComponent<ContactLog>();
        GameObject* skin = engine.createObject("Skin", ball);
        skin->addComponent<SphereCollider>();
        skin->addComponent<ContactLog>();
        GameObject* ground = engine.createObject("Ground");
        // The ground is 1 thick, so its top is at y = 0. The hero starts just above it and is not
        // grounded until a move takes it down.
        ground->transform().setPosition(Vec3(20, -0.5f, 0));
        ground->addComponent<BoxCollider>()->size = Vec3(10, 1, 10);
        GameObject* hero = engine.createObject("Hero");
        hero->transform().setPosition(Vec3(20, 1.02f, 0));
        hero->addComponent<CharacterController>();
    }
    // Declared before engine, so it is made first and destroyed last, and spans the engine's whole
    // life.
    pbtest::QuietLog quiet_;

    // Returns the run's output, or "PARSE " and the error text if the script does not load. In
    // that case code is left as it was, since nothing ran.
    std::string play(const std::string& script, int* code = nullptr) {
        std::ostringstream out, err;
        ScenarioRunner runner(engine, 0.02, out, err);
        if (!runner.load(script, "p.scn")) return "PARSE " + err.str();
        int c = runner.run();
        if (code) *code = c;
        return out.str();
    }

    Engine engine;
};

// Five frames of 0.02 s make 0.1 s, so a velocity of 1,2,3 takes the ball from 0,3,0 to
// 0.1,3.2,0.3. The four passes are the four expect lines; the other commands are not counted when
// they succeed.
TEST_F(PhysicsCommandsTest, DeliversContactsWithoutPhysicsAndSetsVelocity) {
    int code = -1;
    std::string out = play(
        "call Zone ContactLog.mark start\n"
        "trigger enter Zone Skin\n"
        "trigger exit Skin Zone\n"
        "collide Skin Zone 4.44\n"
        "velocity Ball 1,2,3\n"
        "expect field Ball Rigidbody.velocity == 1,2,3\n"
        "frames 5\n"
        "expect position Ball == 0.1,3.2,0.3\n"
        "expect grounded Hero == false\n"
        "call Hero CharacterController.move 0,-0.1,0\n"
        "expect grounded Hero == true\n",
        &code);
    EXPECT_EQ(out, "4 passed, 0 failed\n");
    EXPECT_EQ(code, 0);
    const std::string log = Log::instance().history();
    // The child's contacts reach its body's object too.
    for (const char* line : {"mark start\n", "contact trigger-enter Zone Skin\n", "contact trigger-exit Skin Zone\n",
                             "contact trigger-exit Ball Zone\n", "contact collision-enter Skin Zone 4.4\n",
                             "contact collision-enter Ball Zone 4.4\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // A trigger command tells only the first object named: Zone hears of Skin, but Skin hears
    // nothing of Zone.
    EXPECT_EQ(log.find("contact trigger-enter Skin"), std::string::npos);
}

TEST_F(PhysicsCommandsTest, RefusesBadArgumentsAndMissingComponents) {
    EXPECT_EQ(play("trigger jump Zone Skin\n"), "PARSE ERROR p.scn:1: trigger takes 'enter' or 'exit', got 'jump'\n");
    EXPECT_EQ(play("collide Skin Zone fast\n"),
              "PARSE ERROR p.scn:1: the speed must be a number of at least 0, got 'fast'\n");
    EXPECT_EQ(play("velocity Ball 1,2\n"), "PARSE ERROR p.scn:1: the velocity must be x,y,z, got '1,2'\n");
    // Past the float range a speed or velocity would be infinity.
    EXPECT_EQ(play("collide Skin Zone 1e39\n"), "PARSE ERROR p.scn:1: the speed '1e39' is beyond the float range\n");
    EXPECT_EQ(play("velocity Ball 0,1e39,0\n"), "PARSE ERROR p.scn:1: the velocity must be x,y,z, got '0,1e39,0'\n");
    // Starts at 0 so that the 1 checked below must come from the run. Each failing command is
    // reported and the script goes on to the next; all three count as failed, though only the last
    // is an expect. Ball has no collider of its own, as that sits on its child Skin.
    int code = 0;
    std::string out = play(
        "velocity Zone 1,2,3\n"
        "trigger enter Zone Ball\n"
        "expect grounded Zone == true\n",
        &code);
    EXPECT_EQ(out,
              "ERROR p.scn:1: 'Zone' has no rigid body\n"
              "ERROR p.scn:2: 'Ball' has no collider\n"
              "ERROR p.scn:3: 'Zone' has no character controller\n"
              "0 passed, 3 failed\n");
    EXPECT_EQ(code, 1);
}

}  // namespace
