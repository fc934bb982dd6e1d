/*
 * Moves objects along curves through a few given points and checks position, progress, length and
 * facing. The fixture makes a follower on a new object, then steps the engine in frames of 0.1 s.
 * `progress` is the fraction of the path covered and `pointAt` turns such a fraction into a
 * position, so the two can be checked against each other without knowing the curve's formula.
 */
#include "engine/animation/SplineFollower.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

class SplineFollowerTest : public ::testing::Test {
protected:
    SplineFollower* make(std::vector<Vec3> points, float speed, bool loop) {
        auto* f = engine.createObject("Cart")->addComponent<SplineFollower>();
        f->points = std::move(points);
        f->speed = speed;
        f->loop = loop;
        return f;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.1);
    }
    static float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
    Engine engine;
};

TEST_F(SplineFollowerTest, MovesAtItsSpeedAlongAStraightPath) {
    SplineFollower* f = make({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, 4, false);
    EXPECT_NEAR(f->length(), 10, 1e-3);
    // The steps continue one another on the same follower. At 4 units a second a frame covers 0.4
    // of the 10 units, so after 1, 6 and 16 frames x is 0.4, 2.4 and 6.4. The 26th would give 10.4
    // and is held at the end.
    struct Step {
        int frames;
        float x;
        float progress;
    } steps[] = {{1, 0.4f, 0.04f}, {5, 2.4f, 0.24f}, {10, 6.4f, 0.64f}, {10, 10, 1}, {10, 10, 1}};
    for (const Step& s : steps) {
        frames(s.frames);
        EXPECT_NEAR(f->transform().position().x, s.x, 1e-3);
        EXPECT_NEAR(f->progress, s.progress, 1e-4);
    }
    EXPECT_TRUE(f->finished());
}

TEST_F(SplineFollowerTest, TheCurvePassesThroughEveryPoint) {
    std::vector<Vec3> square{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    for (bool loop : {false, true}) {
        SplineFollower* f = make(square, 1, loop);
        for (const Vec3& p : square) {
            float nearest = 1e9f;
            // The curve's parameter at a corner is not known here, so 4001 samples are searched
            // for the closest one. The tolerance of 0.02 leaves room for a corner lying between
            // two samples.
            for (int i = 0; i <= 4000; ++i) nearest = std::min(nearest, distance(f->pointAt(i / 4000.0f), p));
            EXPECT_LT(nearest, 0.02f) << "loop " << loop << " point " << p.x << "," << p.z;
        }
        EXPECT_LT(distance(f->pointAt(0), square.front()), 1e-5f);
        EXPECT_LT(distance(f->pointAt(1), loop ? square.front() : square.back()), 1e-4f) << "loop " << loop;
        // It bends: the corner is rounded, so the open path is longer than its three sides.
        if (!loop) {
            EXPECT_GT(f->length(), 12);
        }
    }
}

TEST_F(SplineFollowerTest, ALoopGoesRoundAndADisabledFollowerStays) {
    SplineFollower* f = make({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, 1, true);
    const float lap = f->length();
    // Makes progress grow by 0.1 a frame whatever the curved length is: 0.5 after five frames, and
    // 1.2, wrapped to 0.2, after twelve.
    f->speed = lap;  // one lap a second
    frames(5);
    EXPECT_NEAR(f->progress, 0.5f, 1e-4);
    EXPECT_LT(distance(f->transform().position(), f->pointAt(0.5f)), 1e-4f);
    frames(7);
    EXPECT_NEAR(f->progress, 0.2f, 1e-3) << "wrapped after a lap";
    EXPECT_FALSE(f->finished());

    f->setEnabled(false);
    Vec3 at = f->transform().position();
    frames(5);
    // Exact equality is intended, since a disabled follower should not write the position at all.
    EXPECT_EQ(f->transform().position(), at);
}

TEST_F(SplineFollowerTest, FacesItsWayWhenAsked) {
    // The path runs towards -z, opposite to the forward axis of an unturned object, so a follower
    // that did not turn would fail.
    SplineFollower* f = make({{0, 0, 0}, {0, 0, -10}}, 2, false);
    f->faceForward = true;
    frames(3);
    Vec3 fwd = f->transform().forward();
    EXPECT_NEAR(fwd.z, -1, 1e-4);
}

}  // namespace
