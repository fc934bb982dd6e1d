// The shadow disc under a character: on the ground below it, smaller the higher it is, hidden
// with no ground below.
#include "level/BlobShadow.h"
#include "QuietLog.h"
#include "engine/physics/PhysicsFixtures.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace pb;
using namespace pbtest;

namespace {

struct Case {
    const char* name;
    std::optional<float> groundTop;  // a floor whose top is at this height, or none
    std::optional<float> shelfTop;   // a 1 m box at the origin with its top here, or none
    float feet;                      // the character's height
    bool shown;
    float discY;     // where the disc lies
    float sizeFrac;  // its size, a fraction of its full size
};

class BlobShadowTest : public ::testing::TestWithParam<Case> {};

TEST_P(BlobShadowTest, LiesOnTheGroundBelowAndShrinksWithHeight) {
    const Case& c = GetParam();
    QuietLog quiet;
    Engine e;
    if (c.groundTop) floor(e, *c.groundTop);
    if (c.shelfTop) box(e, "Shelf", Vec3(0, *c.shelfTop - 0.5f, 0), Vec3(1));
    GameObject* pet = e.createObject("Pet");
    pet->transform().setPosition(Vec3(0.2f, c.feet, -0.1f));
    GameObject* disc = e.createObject("Shadow");
    disc->transform().setLocalScale(Vec3(0.3f, 0.002f, 0.4f));
    auto* look = disc->addComponent<MeshRenderer>();
    auto* shadow = disc->addComponent<BlobShadow>();
    shadow->target = Ref<GameObject>(pet);
    shadow->fadeHeight = 1;
    shadow->smallest = 0.5f;
    steps(e, 2);

    EXPECT_EQ(look->visible, c.shown);
    if (!c.shown) {
        EXPECT_LT(shadow->height(), 0);
        return;
    }
    const Vec3 at = disc->transform().position();
    EXPECT_NEAR(at.x, 0.2f, 1e-4);
    EXPECT_NEAR(at.z, -0.1f, 1e-4);
    EXPECT_NEAR(at.y, c.discY + shadow->lift, 3e-3);  // the ray meets the collision margin
    const Vec3 scale = disc->transform().localScale();
    EXPECT_NEAR(scale.x, 0.3f * c.sizeFrac, 1e-3);
    EXPECT_NEAR(scale.z, 0.4f * c.sizeFrac, 1e-3);
    EXPECT_FLOAT_EQ(scale.y, 0.002f) << "the disc stays flat";
}

const Case kCases[] = {
    {"Standing", 0.0f, std::nullopt, 0.0f, true, 0.0f, 1.0f},
    {"HalfWayUp", 0.0f, std::nullopt, 0.5f, true, 0.0f, 0.75f},
    {"HighUpIsSmallest", 0.0f, std::nullopt, 3.0f, true, 0.0f, 0.5f},
    {"OverAShelf", 0.0f, 0.8f, 1.0f, true, 0.8f, 0.9f},
    {"OnARaisedFloor", 2.0f, std::nullopt, 2.25f, true, 2.0f, 0.875f},
    {"NoGroundHides", std::nullopt, std::nullopt, 1.0f, false, 0, 0},
    {"GroundOutOfReachHides", 0.0f, std::nullopt, 9.0f, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Heights, BlobShadowTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
