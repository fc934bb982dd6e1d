// The follow camera swept through every room of the first house: the pet stands in the middle,
// by each wall and in each corner of every room (as near as it can get), mid-jump in the middle,
// and turns round on the spot in steps of 15 degrees, with the frames in between run as in play.
// On every frame the camera is checked against the physics world, whose walls, floor, ceiling
// and furniture are solid boxes:
//   - wall inside: nine points of the near plane (corners, edges' middles, centre) must lie in no
//     solid box, or the screen would show a wall's inside;
//   - void: rays from the near plane through a 32 x 18 grid of screen points must each meet a
//     solid within 60 m, or they leave the house;
//   - hidden: the line from the camera to the point it keeps in sight over the pet must be clear.
// None of them may happen on any frame. The shares are printed.
#include "HouseEngine.h"
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LineCast.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace pb;

namespace {

constexpr int kColumns = 32, kRows = 18;
constexpr float kAspect = 16.0f / 9.0f;
constexpr float kRoom = 5, kPivot = 0.35f;

struct Tally {
    long frames = 0, nearPoints = 0, inside = 0, rays = 0, escaped = 0, hidden = 0;
    long worstScore = 0;
    Vec3 worstAt{0};
    float worstHeading = 0;
};

class CameraSweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = pbtest::singlePlayLevel("dum1");
        ASSERT_NE(engine, nullptr);
        boom = engine->findObjectOfType<CameraBoom>();
        ASSERT_NE(boom, nullptr);
        camera = boom->gameObject()->getComponent<Camera>();
        ASSERT_NE(camera, nullptr);
        carrier = boom->target.get();
        ASSERT_NE(carrier, nullptr);
    }

    bool clear(const Vec3& a, const Vec3& b) const { return !lineCast(*engine, a, b); }

    // Where the pet can stand on the way from the room's middle to `spot`: the nearest point to
    // the spot that the middle sees at the pet's height and that has room for the pet.
    Vec3 reachable(const Vec3& middle, const Vec3& spot) const {
        const Vec3 up(0, kPivot, 0), ankle(0, 0.08f, 0), side(0.2f, 0, 0), ahead(0, 0, 0.2f);
        for (int k = 0; k <= 20; ++k) {
            const Vec3 p = spot + (middle - spot) * (static_cast<float>(k) / 20);
            if (clear(middle + up, p + up) && clear(p + ankle, p + up) && clear(p + up - side, p + up + side) &&
                clear(p + up - ahead, p + up + ahead))
                return p;
        }
        return middle;
    }

    // Whether a point lies inside a solid box of the world (every wall, floor, ceiling and piece
    // of furniture of the house is a box; the pet's own shapes do not count).
    bool insideSolid(const Vec3& p) const {
        for (Component* c : engine->findObjectsOfType(typeOf<BoxCollider>())) {
            auto* box = static_cast<BoxCollider*>(c);
            if (box->isTrigger || !box->isActiveAndEnabled() || box->transform().isChildOf(carrier->transform()))
                continue;
            const Transform& tr = box->transform();
            const Vec3 local = glm::inverse(tr.rotation()) * (p - tr.position()) / tr.lossyScale() - box->center;
            const Vec3 half = box->size * 0.5f;
            if (std::abs(local.x) < half.x && std::abs(local.y) < half.y && std::abs(local.z) < half.z) return true;
        }
        return false;
    }

    void measure(Tally& t) {
        const Transform& view = camera->transform();
        const Vec3 at = view.position();
        const Quat rotation = view.rotation();
        const float tanHalf = std::tan(glm::radians(camera->fieldOfView) / 2);
        auto ray = [&](float u, float v) {  // u, v in -1..1 across the screen
            return rotation * Vec3(u * tanHalf * kAspect, v * tanHalf, 1);
        };
        // The near plane, at its corners, edges' middles and centre.
        long inside = 0;
        for (float u : {-1.0f, 0.0f, 1.0f})
            for (float v : {-1.0f, 0.0f, 1.0f})
                if (insideSolid(at + ray(u, v) * camera->nearClip)) ++inside;
        long escaped = 0;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const Vec3 d = ray((column + 0.5f) / kColumns * 2 - 1, 1 - (row + 0.5f) / kRows * 2);
                const Vec3 near = at + d * camera->nearClip;
                if (clear(near, near + glm::normalize(d) * 60.0f)) ++escaped;
            }
        // The camera sees the point it turns about, and that point the pet above it.
        const bool hidden = !clear(boom->pivot(), at) || !clear(boom->pivot(), boom->focus());
        ++t.frames;
        t.nearPoints += 9;
        t.inside += inside;
        t.rays += kColumns * kRows;
        t.escaped += escaped;
        t.hidden += hidden ? 1 : 0;
        if (inside * 64 + escaped + (hidden ? 1000 : 0) > t.worstScore) {
            t.worstScore = inside * 64 + escaped + (hidden ? 1000 : 0);
            t.worstAt = carrier->transform().position();
            t.worstHeading = eulerFromQuat(carrier->transform().rotation()).y;
        }
    }

    // Stands the pet at `p`, turns it round in steps, and measures every frame.
    void turnAt(const Vec3& p, Tally& t) {
        for (int step = 0; step < 24; ++step) {
            carrier->transform().setPosition(p);
            carrier->transform().setRotation(angleAxis(15.0f * step, kUp));
            for (int f = 0; f < 3; ++f) {
                engine->frame(1.0 / 60);
                measure(t);
            }
        }
    }

    pbtest::QuietLog quiet;
    std::unique_ptr<Engine> engine;
    CameraBoom* boom = nullptr;
    Camera* camera = nullptr;
    GameObject* carrier = nullptr;
};

TEST_F(CameraSweepTest, NoWallInsideAndNoVoidInAnyRoom) {
    Tally t;
    const float edge = 0.35f;  // from the walls' middles: a wall is 0.15 thick, the pet 0.28 wide
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 2; ++row) {
            const float x0 = column * kRoom, z0 = row * kRoom;
            const Vec3 middle(x0 + kRoom / 2, 0, z0 + kRoom / 2);
            std::vector<Vec3> spots{middle};
            for (float fx : {0.0f, 0.5f, 1.0f})
                for (float fz : {0.0f, 0.5f, 1.0f}) {
                    if (fx == 0.5f && fz == 0.5f) continue;
                    spots.push_back(reachable(
                        middle, Vec3(x0 + edge + fx * (kRoom - 2 * edge), 0, z0 + edge + fz * (kRoom - 2 * edge))));
                }
            for (const Vec3& p : spots) {
                turnAt(p, t);
            }
            // Mid-jump over the middle of the room.
            turnAt(middle + Vec3(0, 0.9f, 0), t);
        }
    const double insideShare = static_cast<double>(t.inside) / static_cast<double>(t.nearPoints);
    const double voidShare = static_cast<double>(t.escaped) / static_cast<double>(t.rays);
    std::printf(
        "camera sweep: %ld frames; near plane inside a solid %.4f%% of %ld points; void %.4f%% of %ld rays; "
        "pet hidden behind a solid in %ld frames; worst at (%.2f, %.2f, %.2f) heading %.0f\n",
        t.frames, insideShare * 100, t.nearPoints, voidShare * 100, t.rays, t.hidden, t.worstAt.x, t.worstAt.y,
        t.worstAt.z, t.worstHeading);
    EXPECT_GT(t.frames, 3000);
    EXPECT_EQ(t.inside, 0);
    EXPECT_EQ(t.escaped, 0);
    EXPECT_EQ(t.hidden, 0);
}

}  // namespace
