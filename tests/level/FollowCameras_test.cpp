// The follow camera, the billboard and the desktop camera rig.
#include "level/SimpleFaceCamera.h"
#include "level/ThirdPersonCamera2.h"
#include "level/test_mera_ch.h"
#include "props/PropFixture.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"

using namespace pb;
using namespace pbtest;

namespace {

// Places a pet, a camera or a rig by hand, runs frames and compares the transforms with values
// worked out from the components' settings. Positions are compared by distance; rotations by the
// absolute dot product of their quaternions, since a quaternion and its negative are the same
// turn. Objects and tags are set up before the first frame, in which the components find what they
// work on. Pointer input is fed in before the frame that is to read it.
bool near(const Vec3& a, const Vec3& b, float eps) { return glm::length(a - b) < eps; }

// Two rotations agree when they turn every axis alike.
bool sameTurn(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }

class FollowTest : public PropTest {};

TEST_F(FollowTest, TheFollowCameraEasesBehindAndAboveThePetLookingAtIt) {
    // A stand-in for the pet that stays where it is put.
    body->setTag("Untagged");
    GameObject* pup = engine->createObject("pup");
    pup->setTag("Player");
    pup->transform().setPosition(Vec3(1, 0, 2));
    pup->transform().setEulerAngles(Vec3(0, 90, 0));  // facing +x
    GameObject* cam = engine->createObject("Main");
    auto* follow = cam->addComponent<ThirdPersonCamera2>();
    follow->distanceAway = 2;
    follow->distanceUp = 1;
    follow->smooth = 6;
    frames(1);
    EXPECT_EQ(follow->follow.get(), pup);
    // After one frame it has covered dt x smooth of the way from where it stood.
    const Vec3 target(1 - 2, 0 + 1, 2);
    EXPECT_TRUE(near(follow->targetPosition, target, 1e-4f));
    // The camera starts at the origin and covers 6/60, a tenth of the way, in one frame: from
    // target (-1, 1, 2) that gives (-0.1, 0.1, 0.2).
    EXPECT_TRUE(near(cam->transform().position(), target * (6.0f / 60), 1e-4f));
    // Each frame leaves nine tenths of the distance, so after 180 frames far less than the
    // tolerance remains.
    seconds(3);
    EXPECT_TRUE(near(cam->transform().position(), target, 1e-3f));
    const Vec3 toPet = glm::normalize(pup->transform().position() - cam->transform().position());
    EXPECT_NEAR(glm::dot(cam->transform().forward(), toPet), 1, 1e-4f);
}

TEST_F(FollowTest, AFollowCameraWithNoPetStaysPut) {
    body->setTag("Untagged");
    GameObject* cam = engine->createObject("Main");
    // Starts away from the origin, so that easing towards a default target of zero would show.
    cam->transform().setPosition(Vec3(4, 5, 6));
    auto* follow = cam->addComponent<ThirdPersonCamera2>();
    follow->smooth = 6;
    seconds(1);
    EXPECT_TRUE(near(cam->transform().position(), Vec3(4, 5, 6), 1e-6f));
}

// Angles in degrees: how the camera is turned, and what the billboard adds to that.
struct FaceCase {
    const char* name;
    Vec3 cameraEuler, fixed;
};

class Billboard : public ::testing::WithParamInterface<FaceCase>, public PropTest {};

TEST_P(Billboard, TakesTheCamerasRotationTurnedByItsFixedRotation) {
    const FaceCase& c = GetParam();
    GameObject* cam = engine->createObject("Main");
    cam->addComponent<Camera>();
    cam->transform().setEulerAngles(c.cameraEuler);
    GameObject* sign = engine->createObject("sign");
    auto* face = sign->addComponent<SimpleFaceCamera>();
    face->fixedRotation = c.fixed;
    frames(1);
    // The angles are added axis by axis before one rotation is made of them. In TurnedRound, (10,
    // 300, 0) and (0, 180, 0) give (10, 480, 0), a heading of 120 with the pitch of 10 kept;
    // multiplying the two rotations would not give the same.
    EXPECT_TRUE(sameTurn(sign->transform().rotation(), quatFromEuler(c.cameraEuler + c.fixed)));
    // It follows the camera as it turns.
    cam->transform().setEulerAngles(c.cameraEuler + Vec3(0, 40, 0));
    frames(1);
    EXPECT_TRUE(sameTurn(sign->transform().rotation(), quatFromEuler(c.cameraEuler + Vec3(0, 40, 0) + c.fixed)));
}

INSTANTIATE_TEST_SUITE_P(Cases, Billboard,
                         ::testing::Values(FaceCase{"Plain", {0, 0, 0}, {0, 0, 0}},
                                           FaceCase{"Tilted", {20, 30, 0}, {0, 0, 0}},
                                           FaceCase{"TurnedRound", {10, 300, 0}, {0, 180, 0}},
                                           FaceCase{"Leaning", {0, 45, 0}, {-15, 0, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowTest, ABillboardWithNoCameraKeepsItsTurn) {
    GameObject* sign = engine->createObject("sign");
    // A turn other than zero, so that a reset to no rotation would be noticed.
    sign->transform().setEulerAngles(Vec3(0, 33, 0));
    sign->addComponent<SimpleFaceCamera>();
    frames(2);
    EXPECT_TRUE(sameTurn(sign->transform().rotation(), quatFromEuler(Vec3(0, 33, 0))));
}

class RigTest : public PropTest {
protected:
    // The component sits on an object of its own and has to find the rig by itself. The camera's
    // place and its angle of 50 are set before the first frame, and the middle button is later
    // expected to bring them back.
    void SetUp() override {
        rig = engine->createObject("CameraP");
        GameObject* cam = engine->createObject("Main", rig);
        cam->transform().setLocalPosition(Vec3(0, 1, -2));
        camera = cam->addComponent<Camera>();
        camera->fieldOfView = 50;
        mera = engine->createObject("test rig")->addComponent<test_mera_ch>();
        frames(1);
    }
    InputFeed& feed() { return engine->module<Input>().feed(); }
    float yaw() const { return rig->transform().eulerAngles().y; }

    GameObject* rig = nullptr;
    Camera* camera = nullptr;
    test_mera_ch* mera = nullptr;
};

TEST_F(RigTest, RightDragTurnsTheRigAboutTheVerticalOnly) {
    EXPECT_EQ(mera->cameraParent.get(), rig);
    // Gives the pointer a known place and lets a frame take it in, so the drag below measures 9
    // pixels and not the whole way from where the pointer was.
    feed().pointerMove(Vec2(600, 300));
    frames(1);
    feed().pointerButton(1, true);
    feed().pointerMove(Vec2(609, 340));  // 9 reference pixels across, 40 down
    frames(1);
    EXPECT_NEAR(yaw(), 9 * 0.1f * 10, 1e-3f);
    EXPECT_NEAR(rig->transform().eulerAngles().x, 0, 1e-3f);
    feed().pointerButton(1, false);
    // With the button still down, these 91 pixels would turn the rig by another 91 degrees.
    feed().pointerMove(Vec2(700, 340));  // without the button nothing turns
    frames(1);
    EXPECT_NEAR(yaw(), 9, 1e-3f);
}

TEST_F(RigTest, TheWheelZoomsDownToTenAndTheMiddleButtonRestores) {
    const Vec3 placed = camera->transform().position();
    feed().scroll(Vec2(0, 2));
    frames(1);
    EXPECT_NEAR(camera->fieldOfView, 50 + 2 * 0.1f * 20, 1e-4f);
    // From 54 this would lead to 54 - 200 = -146, so the lower limit of 10 must hold.
    feed().scroll(Vec2(0, -100));
    frames(1);
    EXPECT_EQ(camera->fieldOfView, 10);
    feed().pointerButton(1, true);
    feed().pointerMove(Vec2(30, 0));
    frames(1);
    // Released before the middle button is pressed, so that no drag is going on while the view is
    // restored.
    feed().pointerButton(1, false);
    camera->transform().setPosition(Vec3(9, 9, 9));
    // Measures how far the heading is from zero on either side: 359.9 becomes 539.9, wraps to
    // 179.9 and reads as 0.1. The rig must really be turned here, or the restored heading below
    // would prove nothing.
    ASSERT_GT(std::abs(wrapDegrees(yaw() + 180) - 180), 1);
    feed().pointerButton(2, true);
    frames(1);
    EXPECT_EQ(camera->fieldOfView, 50);
    EXPECT_NEAR(std::abs(wrapDegrees(yaw() + 180) - 180), 0, 1e-3f);
    EXPECT_TRUE(near(camera->transform().position(), placed, 1e-4f));
}

}  // namespace
