// The camera dolly: in the market it slides the camera in along its offset to stay in front of
// solids, never nearer than its minimum (closer among shelves); elsewhere it leaves the camera be.
#include "level/kamera.h"
#include "props/PropFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBoom.h"

using namespace pb;
using namespace pbtest;

namespace {

constexpr Vec3 kPlaced{0, 0, -0.5f};  // the camera's offset from its rig as the level places it

struct DollyCase {
    const char* name;
    const char* level;
    float wallAt;   // distance of a wall from the rig along the offset; 0 for none
    bool shelves;   // the camera stands in a "regaly" volume
    float settles;  // the camera's distance from its rig after two seconds
};

class DollyTest : public ::testing::WithParamInterface<DollyCase>, public PropTest {
protected:
    DollyTest() : PropTest(GetParam().level) {}

    // A rig at (0, 1, 0) facing +z with the camera on it; the camera's small trigger sphere lets
    // shelf volumes reach it.
    kamera* rig() {
        GameObject* parent = engine->createObject("CameraRig");
        parent->transform().setPosition(Vec3(0, 1, 0));
        camera = engine->createObject("Main", parent);
        camera->transform().setLocalPosition(kPlaced);
        camera->addComponent<Camera>();
        auto* sphere = camera->addComponent<SphereCollider>();
        sphere->radius = 0.05f;
        sphere->isTrigger = true;
        camera->addComponent<Rigidbody>()->isKinematic = true;
        return camera->addComponent<kamera>();
    }
    // A wall across the offset, its near face `at` from the rig.
    void wall(float at) {
        GameObject* w = engine->createObject("wall");
        w->transform().setPosition(Vec3(0, 1, -at - 0.05f));
        w->addComponent<BoxCollider>()->size = Vec3(3, 3, 0.1f);
    }
    GameObject* shelves(const std::string& name) {
        GameObject* s = engine->createObject(name);
        s->setTag("regaly");
        s->transform().setPosition(Vec3(0, 1, -0.5f));
        auto* box = s->addComponent<BoxCollider>();
        box->size = Vec3(2, 2, 0.8f);
        box->isTrigger = true;
        return s;
    }
    float offset() const { return glm::length(camera->transform().localPosition()); }

    GameObject* camera = nullptr;
};

TEST_P(DollyTest, SettlesWhereTheWayIsClear) {
    const DollyCase& c = GetParam();
    kamera* dolly = rig();
    if (c.wallAt > 0) wall(c.wallAt);
    if (c.shelves) shelves("shelves");
    seconds(2);
    EXPECT_NEAR(offset(), c.settles, 0.01f);
    // It moves along the placed direction only.
    const Vec3 dir = glm::normalize(camera->transform().localPosition());
    EXPECT_NEAR(glm::dot(dir, glm::normalize(kPlaced)), 1, 1e-4f);
    EXPECT_NEAR(glm::length(dolly->dollyDir), 1, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, DollyTest,
                         ::testing::Values(DollyCase{"MarketOpen", "market", 0, false, 0.6f},
                                           DollyCase{"MarketWallFarOff", "market", 0.58f, false, 0.58f},
                                           DollyCase{"MarketWallClose", "market", 0.3f, false, 0.55f},
                                           DollyCase{"MarketWallTouching", "market", 0.05f, false, 0.55f},
                                           DollyCase{"MarketShelvesWallClose", "market", 0.3f, true, 0.35f},
                                           DollyCase{"MarketShelvesWallTouching", "market", 0.05f, true, 0.35f},
                                           DollyCase{"MarketShelvesOpen", "market", 0, true, 0.6f},
                                           DollyCase{"HouseOpen", "house", 0, false, 0.5f},
                                           DollyCase{"HouseWallClose", "house", 0.3f, false, 0.5f},
                                           DollyCase{"OfficesWallClose", "kancelare", 0.3f, false, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

class MarketDollyTest : public PropTest {
protected:
    MarketDollyTest() : PropTest("market") {}
};

TEST_F(MarketDollyTest, ReadsItsOffsetAndApproachesAtItsRate) {
    GameObject* parent = engine->createObject("CameraRig");
    GameObject* cam = engine->createObject("Main", parent);
    cam->transform().setLocalPosition(Vec3(0, 0.3f, -0.4f));
    auto* dolly = cam->addComponent<kamera>();
    EXPECT_NEAR(dolly->distance, 0.5f, 1e-5f);
    EXPECT_NEAR(dolly->dollyDir.y, 0.6f, 1e-5f);
    EXPECT_NEAR(dolly->dollyDir.z, -0.8f, 1e-5f);
    frames(1);
    // One frame covers dt x smooth of the way from 0.5 to 0.6.
    EXPECT_NEAR(glm::length(cam->transform().localPosition()), 0.5f + 0.1f * (3.0f / 60), 1e-4f);
}

TEST_F(MarketDollyTest, OverlappingShelvesKeepTheCameraCloseUntilTheLastIsLeft) {
    GameObject* parent = engine->createObject("CameraRig");
    auto* dolly = engine->createObject("Main", parent)->addComponent<kamera>();
    auto shelf = [&](const char* name, const char* tag) -> Collider& {
        GameObject* s = engine->createObject(name);
        s->setTag(tag);
        return *s->addComponent<BoxCollider>();
    };
    Collider& a = shelf("a", "regaly");
    Collider& b = shelf("b", "regaly");
    Collider& crate = shelf("crate", "ObjectZem");
    dolly->onTriggerEnter(a);
    EXPECT_EQ(dolly->minDistance, 0.35f);
    dolly->onTriggerEnter(b);
    dolly->onTriggerExit(a);
    EXPECT_EQ(dolly->minDistance, 0.35f) << "still among shelves b";
    dolly->onTriggerEnter(crate);
    dolly->onTriggerExit(crate);
    EXPECT_EQ(dolly->minDistance, 0.35f);
    dolly->onTriggerExit(b);
    EXPECT_EQ(dolly->minDistance, 0.55f);
    dolly->onTriggerExit(b);  // an exit with no entry does not count below none
    dolly->onTriggerEnter(a);
    EXPECT_EQ(dolly->minDistance, 0.35f);
}

// One owner per camera: the dolly in the market, the boom elsewhere.
struct BoomCase {
    const char* level;
    bool boomOn;
};

class DollyAndBoom : public ::testing::WithParamInterface<BoomCase>, public PropTest {
protected:
    DollyAndBoom() : PropTest(GetParam().level) {}
};

TEST_P(DollyAndBoom, OnlyOneOfThemPlacesTheCamera) {
    GameObject* parent = engine->createObject("Cameras");
    GameObject* cam = engine->createObject("Main", parent);
    cam->transform().setLocalPosition(kPlaced);
    cam->addComponent<Camera>();
    auto* boom = cam->addComponent<CameraBoom>();
    boom->target = body;
    cam->addComponent<kamera>();
    frames(1);
    EXPECT_EQ(boom->enabled(), GetParam().boomOn);
}

INSTANTIATE_TEST_SUITE_P(Cases, DollyAndBoom,
                         ::testing::Values(BoomCase{"market", false}, BoomCase{"house", true},
                                           BoomCase{"kancelare", true}),
                         [](const auto& info) { return std::string(info.param.level); });

}  // namespace

namespace {

// On the pet's own rig, raised above its feet, the line starts inside the pet: neither the pet
// nor the floor it stands on is a wall.
TEST_F(MarketDollyTest, ThePetItselfDoesNotPullTheCameraIn) {
    floor();
    GameObject* rig = engine->createObject("Cameras", body->parent());
    rig->transform().setLocalPosition(Vec3(0, 0.35f, 0));
    GameObject* cam = engine->createObject("Main", rig);
    cam->transform().setLocalPosition(Vec3(0, 0.3f, -0.5f));
    cam->addComponent<kamera>();
    seconds(2);
    EXPECT_NEAR(glm::length(cam->transform().localPosition()), 0.6f, 0.01f);
}

}  // namespace
