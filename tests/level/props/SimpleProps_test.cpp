// The small props: timed hiding, play-mode objects, turning, materials, the printer and water
// tank effect, the candle's burn, a person's reaction and the nudge of a light object.
#include "PropFixture.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "level/props/BurnEffect.h"
#include "level/props/ChangeAnimation.h"
#include "level/props/HideAfterActive.h"
#include "level/props/MaterialChange.h"
#include "level/props/Rotate.h"
#include "level/props/pohyblivyObjekty.h"
#include "level/props/rotace_z.h"
#include "level/props/typhry.h"
#include "level/props/vodaNadrz.h"

#include <glm/gtc/quaternion.hpp>

using namespace pb;
using namespace pbtest;

namespace {

using SimplePropTest = PropTest;

// The popup is shown for 3 s, hidden for 0.5 s and shown again. A timer left over from the first
// showing would run out within 1 s of the second, so being visible 3 s into it proves a fresh
// start; at 4.1 s it is hidden.
TEST_F(SimplePropTest, HideAfterActiveHidesFourSecondsAfterEachActivation) {
    GameObject* popup = engine->createObject("popup");
    popup->addComponent<HideAfterActive>();
    seconds(3);
    popup->setActive(false);
    seconds(0.5);
    popup->setActive(true);
    seconds(3);
    EXPECT_TRUE(popup->activeSelf()) << "shown again 3 s ago: the first showing's timer is void";
    seconds(1.1);
    EXPECT_FALSE(popup->activeSelf());
}

struct ModeCase {
    const char* name;
    bool single;
    bool shown[3];
};

class PlayModeObjects : public ::testing::WithParamInterface<ModeCase>, public PropTest {};

// The preference is written before the holder is activated, and no frame runs before the check, so
// the objects must be switched during the activation itself.
TEST_P(PlayModeObjects, TyphryShowsTheObjectsOfThePlayMode) {
    engine->prefs().setInt("single", GetParam().single ? 1 : 0);
    std::vector<Ref<GameObject>> objs;
    GameObject* holder = engine->createObject("mode objects");
    // Inactive while it is being set up, so that typhry comes alive only once its list is filled.
    holder->setActive(false);
    for (int i = 0; i < 3; ++i) {
        GameObject* g = engine->createObject("obj " + std::to_string(i));
        // Every object starts in the opposite of its expected state, so a typhry that did nothing
        // would fail on all three.
        g->setActive(!GetParam().shown[i]);
        objs.push_back(g);
    }
    holder->addComponent<typhry>()->obj = objs;
    holder->setActive(true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(objs[i]->activeSelf(), GetParam().shown[i]) << "obj " << i;
}

// The two modes are exact opposites: the first two objects belong to single play, the third to
// online play.
INSTANTIATE_TEST_SUITE_P(Modes, PlayModeObjects,
                         ::testing::Values(ModeCase{"Single", true, {true, true, false}},
                                           ModeCase{"Online", false, {false, false, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

// 0.5 s at 100 degrees a second is 50, and 20 + 50 = 70 about y, while x stays at 10. One frame
// turns it by about 1.67 degrees, so the tolerance of 2 lets the result be one frame off.
TEST_F(SimplePropTest, RotateSpinsAHundredDegreesASecondFromItsStartingAngles) {
    GameObject* fan = engine->createObject("fan");
    fan->transform().setEulerAngles(Vec3(10, 20, 0));
    fan->addComponent<Rotate>();
    seconds(0.5);
    const Vec3 e = fan->transform().eulerAngles();
    EXPECT_NEAR(e.x, 10, 0.05);
    EXPECT_NEAR(e.y, 70, 2.0);  // 30 frames of 1/60 s
}

// The x and y components of the quaternion are used as if they were angles in degrees. In a unit
// quaternion their squares add up to at most 1, so whatever the starting turn, about one degree at
// most is left.
TEST_F(SimplePropTest, RotaceZLeavesASlightlyTurnedObjectNearlyUnturned) {
    GameObject* g = engine->createObject("frame");
    g->transform().setEulerAngles(Vec3(20, 30, 40));
    // Taken before the component is added, since it replaces this rotation.
    const Quat q = g->transform().rotation();
    g->addComponent<rotace_z>();
    frames(1);
    const Quat expected = quatFromEuler(Vec3(q.x, q.y, 0));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(g->transform().rotation(), expected)), 1, 1e-5);
    EXPECT_LT(glm::degrees(glm::angle(g->transform().rotation())), 1.0f);
}

// custom() picks the first material and unlit() the second, while startMaterial() goes by index.
TEST_F(SimplePropTest, MaterialChangeSwitchesBetweenItsMaterialsAndIgnoresOthers) {
    GameObject* g = engine->createObject("lamp");
    auto* r = g->addComponent<MeshRenderer>();
    auto* mc = g->addComponent<MaterialChange>();
    mc->mats = {"plain", "burnt"};
    mc->unlit();
    EXPECT_EQ(r->material, "burnt");
    mc->custom();
    EXPECT_EQ(r->material, "plain");
    // Past the end of the two materials: the renderer has to keep "plain", set by the call before.
    mc->index = 5;
    mc->startMaterial();
    EXPECT_EQ(r->material, "plain");
    mc->index = 1;
    mc->startMaterial();
    EXPECT_EQ(r->material, "burnt");
}

struct EffectCase {
    const char* name;
    const char* object;
    const char* renamed;
    double effect;  // seconds the particles show
    bool colliderOn;
};

class WaterAndPrinter : public ::testing::WithParamInterface<EffectCase>, public PropTest {};

// The object's name decides which effect it gets. The particles are checked 0.1 s before and after
// their time is up: at 19.9 and 20.1 s for the printer, at 6.9 and 7.1 s for the tank.
TEST_P(WaterAndPrinter, FunkceShowsParticlesForAWhile) {
    const EffectCase& c = GetParam();
    GameObject* g = engine->createObject(c.object);
    auto* box = g->addComponent<BoxCollider>();
    g->addComponent<MeshRenderer>();
    auto* bottle = engine->createObject("bottle", g)->addComponent<MeshRenderer>();
    auto* fx = g->addComponent<vodaNadrz>();
    fx->partikly = engine->createObject("particles", g);
    fx->partikly->setActive(false);
    fx->burnMat = "burnt";
    fx->bottle = bottle;
    fx->funkce();
    EXPECT_EQ(g->name(), c.renamed);
    EXPECT_TRUE(fx->partikly->activeSelf());
    EXPECT_EQ(box->enabled(), c.colliderOn);
    EXPECT_EQ(bottle->material, "burnt");
    seconds(c.effect - 0.1);
    EXPECT_TRUE(fx->partikly->activeSelf());
    seconds(0.2);
    EXPECT_FALSE(fx->partikly->activeSelf());
}

// The printer is renamed and keeps its collider; the tank keeps its name and loses the collider.
// The bottle takes the burnt material in both cases.
INSTANTIATE_TEST_SUITE_P(Objects, WaterAndPrinter,
                         ::testing::Values(EffectCase{"ScratchedPrinter", "xxPrinter", "tiskarnaKonec", 20, true},
                                           EffectCase{"WaterTank", "mesh_cooler_tank", "mesh_cooler_tank", 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tag "svicka" makes the object a candle for BurnEffect. The curtain keeps its starting
// material at 2.9 s and has the burnt one at 3.1 s, so the touch only starts a delay.
TEST_F(SimplePropTest, ACandleBurnsWhatItTouchesThreeSecondsLater) {
    GameObject* curtain = engine->createObject("curtain");
    auto* r = curtain->addComponent<MeshRenderer>();
    auto* burn = curtain->addComponent<BurnEffect>();
    burn->burnMat = "burnt";
    GameObject* candle = engine->createObject("candle");
    candle->setTag("svicka");
    burn->onTriggerEnter(*body->getComponent<Collider>());
    burn->onTriggerEnter(*candle->addComponent<BoxCollider>());
    seconds(2.9);
    EXPECT_EQ(r->material, "");
    seconds(0.2);
    EXPECT_EQ(r->material, "burnt");
}

// The pause is timed from the first touch: 1 + 1.9 s later it still holds, 0.2 s after that it is
// over. The touch made in between, at 1 s, does not prolong it.
TEST_F(SimplePropTest, APersonSitsDownAndSpeaksAtThePetThenPausesThreeSeconds) {
    GameObject* person = engine->createObject("M_grandpa");
    auto* voice = person->addComponent<AudioSource>();
    voice->playOnAwake = false;
    auto* animator = person->addComponent<Animator>();
    // The fixture's graph: it starts in "Standidle" and has "Sitidle" as its other state.
    animator->graph = "person";
    auto* ca = person->addComponent<ChangeAnimation>();
    ca->Animace = person;
    ca->klip = {"hey"};
    frames(1);
    GameObject* crateObj = crate("crate", Vec3(5, 0, 5));
    ca->onTriggerEnter(*crateObj->getComponent<Collider>());
    EXPECT_FALSE(ca->pauza) << "only the pet";
    ca->onTriggerEnter(*body->getComponent<Collider>());
    EXPECT_TRUE(ca->pauza);
    // Right after the touch the sitting state is only the next one; it becomes the current one
    // while the following second runs.
    EXPECT_EQ(animator->nextState(), "Sitidle");
    seconds(1);
    EXPECT_EQ(animator->currentState(), "Sitidle");
    // Stands the person up again by hand, so that a sitting state after the second touch would be
    // a new reaction.
    animator->play("Standidle");
    ca->onTriggerEnter(*body->getComponent<Collider>());
    EXPECT_EQ(animator->currentState(), "Standidle") << "no second reaction during the pause";
    seconds(1.9);
    EXPECT_TRUE(ca->pauza);
    seconds(0.2);
    EXPECT_FALSE(ca->pauza);
}

TEST_F(SimplePropTest, ALightObjectIsNudgedByThePetOnly) {
    floor();
    GameObject* box = crate("cardboard box", Vec3(0, 0.15f, 0));
    auto* nudge = box->addComponent<pohyblivyObjekty>();
    auto* rb = box->getComponent<Rigidbody>();
    // 1 N on 0.05 kg for 1/60 s gives about 0.33 m/s, above the 0.1 checked below; a box of 1 kg
    // would gain only about 0.017.
    rb->mass = 0.05f;  // light enough for the push of 1 N to show in one step
    // Half a second for the box to settle, so that the near-zero speed checked after the floor's
    // hit is not disturbed by its landing.
    frames(30);
    nudge->onCollisionEnter(hit(engine->find("floor"), Vec3(0, -1, 0)));
    frames(1);
    EXPECT_NEAR(rb->velocity.x, 0, 0.01);
    // The hit points along z only, yet the box must gain speed along x as well: the push does not
    // simply follow the impact.
    nudge->onCollisionEnter(hit(body, Vec3(0, 0, 1)));
    frames(1);
    EXPECT_GT(rb->velocity.x, 0.1f);
    EXPECT_GT(rb->velocity.z, 0.1f);
}

}  // namespace
