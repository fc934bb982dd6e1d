#include "level/PetFixture.h"

#include <algorithm>
#include <cmath>

using namespace pb;
using namespace pbtest;

namespace {

// Strong enough that a jump lands within a few seconds; the launch rules do not depend on it.
constexpr float kTestGravity = 40;
constexpr float kFall = kTestGravity * 1.2f;  // downward acceleration, m/s²

struct JumpCase {
    const char* level;
    bool fullCharge;  // hold Space until the jump fires by itself, else a tap of the button
    float launchSpeed;
};

class JumpTest : public PetTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTest, LaunchesAtTheLevelsSpeedRisesAsFarAsItShouldAndLandsAtRest) {
    const JumpCase& c = GetParam();
    makePet(c.level);
    pet->gravity = kTestGravity;
    settle();
    const float floorY = height();
    if (c.fullCharge) {
        key(Key::Space, true);
        int held = 0;
        while (!pet->skokk && held < 120) {
            frames(1);
            ++held;
        }
        // 1 / (1.2 per second) of holding, give or take a frame.
        EXPECT_NEAR(held * kFrame, 1 / 1.2, 2 * kFrame);
        key(Key::Space, false);  // let go in the air: that press asks for nothing more
    } else {
        ASSERT_TRUE(pet->call("skok"));
    }
    EXPECT_TRUE(pet->skokk && pet->skokkk && pet->skakani);
    EXPECT_FLOAT_EQ(pet->jumpSpeedNew, c.launchSpeed);
    EXPECT_EQ(pet->silaSkoku, 0);
    EXPECT_EQ(slider->value, 0);
    EXPECT_TRUE(animator->getBool("skok"));
    if (!c.fullCharge) frames(1);  // the tap's launch frame
    EXPECT_FLOAT_EQ(pet->moveDirection.y, c.launchSpeed);

    float top = floorY;
    for (int i = 0; i < 600 && (pet->skokk || i < 5); ++i) {
        frames(1);
        top = std::max(top, height());
    }
    EXPECT_FALSE(pet->skokk || pet->skokkk || pet->skakani);
    EXPECT_FLOAT_EQ(pet->jumpSpeedNew, 6);
    EXPECT_FALSE(animator->getBool("skok"));
    // Landing in the landing pose sets "JumpDown".
    EXPECT_EQ(animator->getBool("JumpDown"), animator->currentState() == "A_jump_idle");
    // The frame step applies gravity before it moves, so a frame-stepped rise falls short of
    // v²/2a by about v·dt/2.
    const float v = c.launchSpeed;
    const float expected = v * v / (2 * kFall) - v * static_cast<float>(kFrame) / 2;
    EXPECT_NEAR(top - floorY, expected, expected * 0.05f);
    EXPECT_NEAR(height(), floorY, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Levels, JumpTest,
                         ::testing::Values(JumpCase{"dum1", false, 8}, JumpCase{"dum1", true, 13.2f},
                                           JumpCase{"market", false, 7}, JumpCase{"market", true, 12}),
                         [](const auto& info) {
                             return std::string(info.param.level) + (info.param.fullCharge ? "_full" : "_tap");
                         });

TEST_F(PetTest, ASecondPressInTheAirOnlyMarksTheJumpPressed) {
    makePet("dum1");
    pet->gravity = kTestGravity;
    settle();
    pet->skok();
    frames(3);
    ASSERT_FALSE(cc->isGrounded());
    pet->skakani = false;
    key(Key::Space, true);
    frames(5);
    EXPECT_EQ(pet->silaSkoku, 0);  // no charging in the air
    key(Key::Space, false);
    frames(1);
    EXPECT_TRUE(pet->skakani);
    EXPECT_FLOAT_EQ(pet->jumpSpeedNew, 8);
}

TEST_F(PetTest, TheFirstFrameMovesWithACoefficientOfZeroThenTheStickSpeedsThePetUp) {
    makePet("dum1");
    holdStick(1);
    frames(1);
    EXPECT_EQ(carrier->transform().position().z, 0);
    EXPECT_FLOAT_EQ(pet->speedCoefficient, 1);
    EXPECT_FLOAT_EQ(stick->verticalSpeed, 1.2f);
    settle();
    const float z0 = carrier->transform().position().z;
    const float c0 = pet->speedCoefficient;
    frames(1);
    // Forward along +z by V x dt x factor x last frame's coefficient.
    EXPECT_NEAR(carrier->transform().position().z - z0, 1 * kFrame * 1.2 * c0, 1e-4);
    frames(200);  // well past the 2.83 s from 1 to 2.7
    EXPECT_FLOAT_EQ(pet->speedCoefficient, 2.7f);
    holdStick(0);
    frames(60);
    EXPECT_NEAR(pet->speedCoefficient, 2.1f, 1e-3);
    frames(600);
    EXPECT_FLOAT_EQ(pet->speedCoefficient, 1);
}

// The forward speed factor is applied once: the pet's speed follows the stick's deflection all
// the way to the edge instead of saturating at 1 / 1.2 of it.
TEST_F(PetTest, ThePetsSpeedFollowsTheStickToItsEdge) {
    makePet("dum1");
    settle();
    struct Case {
        float stick;
        float step;  // metres in one frame at coefficient 1
    } cases[] = {{0.5f, 0.5f}, {0.9f, 0.9f}, {1, 1}, {-0.9f, -0.9f}};
    for (const Case& c : cases) {
        holdStick(c.stick);
        frames(1);  // the held value reaches the stick at the next input step
        pet->speedCoefficient = 1;
        const float z0 = carrier->transform().position().z;
        frames(1);
        const float expected = c.step * static_cast<float>(kFrame) * 1.2f;
        EXPECT_NEAR(carrier->transform().position().z - z0, expected, 1e-4) << c.stick;
    }
}

TEST_F(PetTest, OnlyAStickAboveThreeFifthsSpeedsUp) {
    struct Case {
        float stick;
        float after;  // the coefficient a second later, from 2
    } cases[] = {{0.6f, 1.4f}, {0.61f, 2.6f}, {1, 2.6f}, {-1, 1.4f}, {0, 1.4f}};
    makePet("dum1");
    settle();
    stick->verticalSpeed = 1;  // the stick's axis is then its raw value
    for (const Case& c : cases) {
        holdStick(c.stick);
        frames(1);  // the held value reaches the stick at the next input step
        pet->speedCoefficient = 2;
        frames(60);
        EXPECT_NEAR(pet->speedCoefficient, c.after, 1e-3) << c.stick;
    }
}

// The jump timer has not run before the first jump; it counts as done, so from the first frame
// the floor holds the pet at -2 and a trampoline bounces it.
TEST_F(PetTest, BeforeTheFirstJumpTheFloorHoldsThePetAndATrampolineBounces) {
    makePet("dum1");
    settle();
    frames(60);
    ASSERT_TRUE(cc->isGrounded());
    EXPECT_EQ(pet->moveDirection.y, -2);
    pet->trampoline = true;
    pet->jumpSpeedNew = 15;
    const float floorY = height();
    frames(1);
    EXPECT_FLOAT_EQ(pet->moveDirection.y, 15) << "bounced at the trampoline's launch speed";
    frames(10);
    EXPECT_GT(height(), floorY + 0.5f);
}

TEST_F(PetTest, PausedThePetNeitherMovesNorCharges) {
    makePet("dum1");
    settle();
    engine->setTimeScale(0);
    const Vec3 at = carrier->transform().position();
    holdStick(1);
    key(Key::Space, true);
    frames(30);
    EXPECT_EQ(carrier->transform().position(), at);
    EXPECT_EQ(pet->silaSkoku, 0);
    EXPECT_FALSE(pet->skokk);
}

TEST_F(PetTest, DragsSetMovementAndOnFootTheWalkParameter) {
    struct Case {
        bool onBoard;
        const char* op;
        bool movement, walk;
    } cases[] = {
        {false, "pohyb", true, true},
        {false, "pohyb2", false, false},
        {true, "pohyb", true, false},
    };
    makePet("dum1");
    frames(1);
    for (const Case& c : cases) {
        animator->setBool("pohyb", false);
        pet->movement = !c.movement;
        pet->naSkatu = c.onBoard;
        ASSERT_TRUE(pet->call(c.op));
        EXPECT_EQ(pet->movement, c.movement) << c.op << c.onBoard;
        EXPECT_EQ(animator->getBool("pohyb"), c.walk) << c.op << c.onBoard;
    }
}

TEST_F(PetTest, TheStickDragsReachThePetThroughItsBindings) {
    makePet("dum1");
    stick->onDragStart.push_back(UIBinding{Ref<GameObject>(body), "kockaskript", "pohyb", Value()});
    stick->onDragEnd.push_back(UIBinding{Ref<GameObject>(body), "kockaskript", "pohyb2", Value()});
    frames(1);
    stick->beginDrag();
    EXPECT_TRUE(pet->movement);
    stick->endDrag();
    EXPECT_FALSE(pet->movement);
}

struct CreationCase {
    const char* level;
    bool single;
    float slopeLimit, centreZ;
    bool rootKept;
};

class CreationTest : public PetTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(CreationTest, TheGardenReshapesTheControllerAndOnlinePlayKeepsTheRoot) {
    const CreationCase& c = GetParam();
    makePet(c.level, c.single);
    EXPECT_EQ(pet->controller.get(), cc);
    EXPECT_FLOAT_EQ(pet->jumpSpeedNew, 6);
    EXPECT_FLOAT_EQ(cc->slopeLimit, c.slopeLimit);
    EXPECT_FLOAT_EQ(cc->center.z, c.centreZ);
    EXPECT_FLOAT_EQ(cc->height, 0.45f);
    EXPECT_EQ(pet->rootKocka.get(), c.rootKept ? carrier : nullptr);
    EXPECT_TRUE(pet->SkateRPCStart);
    frames(31);  // just past 0.5 s
    EXPECT_FALSE(pet->SkateRPCStart);
}

INSTANTIATE_TEST_SUITE_P(Levels, CreationTest,
                         ::testing::Values(CreationCase{"dum1", true, 45, 0, false},
                                           CreationCase{"dum1MPZahrada", true, 65, 0.02f, false},
                                           CreationCase{"dum1MPZahrada", false, 65, 0.02f, true}),
                         [](const auto& info) {
                             return std::string(info.param.level) + (info.param.single ? "_single" : "_online");
                         });

}  // namespace

namespace {

TEST_F(PetTest, TheLoadCheckNamesWhatThePetCannotMoveWithout) {
    struct Case {
        const char* missing;
        std::string why;
    } cases[] = {
        {"nothing", ""},
        {"joystick", "joystick: no Joystick"},
        {"skokSlider", "skokSlider: no UISlider"},
        {"SliderSkok", ""},  // the second charge display is optional
        {"kocka", "kocka: no object"},
        {"controller", "the pet's parent object has no CharacterController"},
    };
    makePet("dum1");
    for (const Case& c : cases) {
        pet->joystick = Ref<Joystick>(stick);
        pet->skokSlider = Ref<UISlider>(slider);
        pet->SliderSkok = Ref<UISlider>(slider2);
        pet->kocka = Ref<GameObject>(body);
        std::string m = c.missing;
        if (m == "joystick") pet->joystick = nullptr;
        if (m == "skokSlider") pet->skokSlider = nullptr;
        if (m == "SliderSkok") pet->SliderSkok = nullptr;
        if (m == "kocka") pet->kocka = nullptr;
        if (m == "controller") {
            engine->destroy(cc);  // the last case: the fixture's controller is gone after it
            frames(1);
        }
        EXPECT_EQ(pet->controllerValidate(), c.why) << c.missing;
    }
}

}  // namespace
