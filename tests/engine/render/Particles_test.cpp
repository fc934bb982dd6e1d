/*
 * Checks particle effects frame by frame on a live engine: how far and wide the bits fly, how long
 * they last and when their objects leave the scene. The fixture builds an effect on a hidden
 * object, a test adjusts it and switches the object on, and frames() moves time on in steps of 0.1
 * s. Bits are measured as children of the effect's transform.
 */
#include "engine/render/Particles.h"
#include "QuietLog.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

class ParticlesTest : public ::testing::Test {
protected:
    // The object is hidden before the component is added, so that the fields are set by the time a
    // test activates it. With rate 0 and a count the effect is one burst; with a rate and count 0
    // it is a steady stream.
    Particles* make(float rate, int count) {
        GameObject* g = engine.createObject("Effect");
        g->setActive(false);
        auto* p = g->addComponent<Particles>();
        p->rate = rate;
        p->count = count;
        p->lifetime = 1;
        p->speed = 2;
        p->spread = 30;
        p->startSize = 0.1f;
        p->endSize = 0.3f;
        return p;
    }
    void frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    pbtest::QuietLog quiet_;
    Engine engine{EngineConfig{"", 7, true}};
};

TEST_F(ParticlesTest, ABurstThrowsItsBitsOnceUpwardsWithinItsSpreadAndTheyGo) {
    Particles* p = make(0, 10);
    p->gameObject()->setActive(true);
    EXPECT_EQ(p->alive(), 10);
    EXPECT_EQ(p->transform().childCount(), 10);
    frames(5);  // half their life
    for (Transform* bit : p->transform().children()) {
        Vec3 at = bit->localPosition();
        float off = glm::degrees(std::acos(glm::normalize(at).y));
        EXPECT_LE(off, 30.5f) << "within the spread of up";
        // Bits leave at half to full speed: after 0.5 s at speed 2 they are 0.5 to 1 units out.
        EXPECT_GE(glm::length(at), 0.5f * 2 * 0.5f - 1e-3f) << "at least half the speed";
        EXPECT_LE(glm::length(at), 2 * 0.5f + 1e-3f);
        EXPECT_NEAR(bit->localScale().x, 0.2f, 1e-4) << "halfway from start to end size";
    }
    // Eleven frames make 1.1 s, past the lifetime of 1; the child objects get one more frame to
    // go.
    frames(6);
    EXPECT_EQ(p->alive(), 0) << "every bit ends with its lifetime";
    frames(1);
    EXPECT_EQ(p->transform().childCount(), 0);
    frames(20);
    EXPECT_EQ(p->transform().childCount(), 0) << "a burst does not repeat";
}

TEST_F(ParticlesTest, AStreamKeepsItsRateWhileActiveAndStopsWhenHidden) {
    Particles* p = make(10, 0);
    p->gameObject()->setActive(true);
    EXPECT_EQ(p->alive(), 0);
    frames(5);  // 10 a second for half a second
    EXPECT_EQ(p->alive(), 5);
    frames(20);  // a steady state: a second's worth alive
    EXPECT_NEAR(p->alive(), 10, 1);
    p->gameObject()->setActive(false);
    frames(1);
    EXPECT_EQ(p->alive(), 0);
    EXPECT_EQ(p->transform().childCount(), 0) << "hiding the flame removes its bits";
}

TEST_F(ParticlesTest, GravityPullsBitsDownAndAPauseHoldsThem) {
    Particles* p = make(0, 4);
    p->gravity = 10;
    p->spread = 0;
    p->gameObject()->setActive(true);
    frames(5);
    std::vector<float> heights;
    for (Transform* bit : p->transform().children()) heights.push_back(bit->localPosition().y);
    // 0.5 is the slowest free flight, half of speed 2 for 0.5 s. A gravity of 10 takes about 1.25
    // off that.
    for (float h : heights) EXPECT_LT(h, 0.5f) << "slowed by gravity below its free flight";
    engine.setTimeScale(0);
    frames(10);
    size_t i = 0;
    for (Transform* bit : p->transform().children()) EXPECT_EQ(bit->localPosition().y, heights[i++]);
    EXPECT_EQ(p->alive(), 4);
}

TEST_F(ParticlesTest, RemovingTheEffectTakesItsBitsAlong) {
    Particles* p = make(0, 6);
    p->gameObject()->setActive(true);
    engine.destroy(p->gameObject());
    frames(2);
    EXPECT_EQ(engine.find("Effect"), nullptr);
    EXPECT_EQ(engine.find("bit"), nullptr);
}

}  // namespace
