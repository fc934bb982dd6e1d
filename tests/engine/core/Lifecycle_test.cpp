/*
 * Drives an engine through builds, frames, activation changes and destructions, and checks the
 * order of the callbacks that recorder components write as "id.callback" strings into the list
 * returned by events(). The tests create objects, run frame() and compare the list, clearing it in
 * between so that only the step at hand is left to check. That list is shared by the tests, so the
 * fixture empties it before each one. Where objects are destroyed, Ref handles show when they are
 * really gone.
 */
#include "TestComponents.h"

#include "QuietLog.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pb;
using namespace pbtest;

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { events().clear(); }
    // Declared before the engine, so it is built first and destroyed last.
    pbtest::QuietLog quiet_;
    Engine engine;
    // The delayed destroy test depends on this step: 30 frames make half a second of game time.
    void frame() { engine.frame(1.0 / 60); }
};

// Gives the position of the first match. An absent event gives SIZE_MAX, so it fails any EXPECT_LT
// in which it stands on the left.
size_t indexOf(const std::string& e) {
    auto& v = events();
    auto it = std::find(v.begin(), v.end(), e);
    return it == v.end() ? SIZE_MAX : static_cast<size_t>(it - v.begin());
}

TEST_F(LifecycleTest, EverythingBuiltTogetherWakesBeforeAnythingStarts) {
    engine.beginBuild();
    GameObject* a = addRecorder(engine, "A", nullptr, true);
    addRecorder(engine, "B", a, true);
    addRecorder(engine, "C", nullptr, true);
    EXPECT_TRUE(events().empty()) << "nothing wakes while the build is open";
    engine.finishBuild();
    // Awake and enable come as a pair for each object, not as two passes over all of them, and a
    // child follows its parent.
    EXPECT_EQ(events(),
              (std::vector<std::string>{"A.awake", "A.enable", "B.awake", "B.enable", "C.awake", "C.enable"}));
    frame();
    // Starts come before the first fixed step and update of the frame, in creation order.
    EXPECT_LT(indexOf("C.enable"), indexOf("A.start"));
    // The next checks tell passes from per-object runs: C starts before A updates, and B updates
    // before A gets its late call.
    EXPECT_LT(indexOf("A.start"), indexOf("B.start"));
    EXPECT_LT(indexOf("C.start"), indexOf("A.update"));
    EXPECT_LT(indexOf("A.update"), indexOf("B.update"));
    EXPECT_LT(indexOf("B.update"), indexOf("A.late"));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateOfALateComponent) {
    GameObject* a = addRecorder(engine, "A", nullptr, true);
    frame();
    events().clear();
    addRecorder(engine, "Late", nullptr, true);  // created between frames, awake at once
    EXPECT_EQ(events(), (std::vector<std::string>{"Late.awake", "Late.enable"}));
    frame();
    frame();
    // The list spans two frames here, so a start repeated in the second would make the count 2.
    EXPECT_EQ(eventsMatching("Late.start").size(), 1u);
    EXPECT_LT(indexOf("Late.start"), indexOf("Late.update"));
    // A started in the frame before the list was cleared; zero shows that the newcomer did not
    // start it again.
    EXPECT_EQ(eventsMatching("A.start").size(), 0u);
    (void)a;
}

TEST_F(LifecycleTest, DisabledComponentWakesButGetsNoFramesUntilEnabled) {
    engine.beginBuild();
    GameObject* g = addRecorder(engine, "D", nullptr, true);
    auto* r = g->getComponent<CoreRecorder>();
    // Switched off inside the open build, before the wake, so neither an enable nor a disable is
    // recorded later.
    r->setEnabled(false);
    engine.finishBuild();
    frame();
    frame();
    EXPECT_EQ(events(), (std::vector<std::string>{"D.awake"}));
    r->setEnabled(true);
    frame();
    // The list was not cleared since the build, so this is the whole history: the wake is not
    // repeated, and start waited for the first enabled frame.
    EXPECT_EQ(events(), (std::vector<std::string>{"D.awake", "D.enable", "D.start", "D.fixed", "D.update", "D.late"}));
    events().clear();
    r->setEnabled(false);
    frame();
    EXPECT_EQ(events(), (std::vector<std::string>{"D.disable"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationOnly) {
    engine.beginBuild();
    GameObject* parent = engine.createObject("Parent");
    parent->setActive(false);
    GameObject* child = addRecorder(engine, "Child", parent, true);
    engine.finishBuild();
    frame();
    EXPECT_TRUE(events().empty());
    // The child's own flag stays on; only the parent keeps it inactive in the hierarchy.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->setActive(true);
    // Both callbacks run inside setActive, without waiting for a frame.
    EXPECT_EQ(events(), (std::vector<std::string>{"Child.awake", "Child.enable"}));
    frame();
    parent->setActive(false);
    parent->setActive(true);
    frame();
    EXPECT_EQ(eventsMatching(".awake").size(), 1u);
    EXPECT_EQ(eventsMatching(".start").size(), 1u);
    EXPECT_EQ(eventsMatching(".disable").size(), 1u);
    // One enable from the first activation and one from the off-and-on above; awake and start stay
    // at one.
    EXPECT_EQ(eventsMatching(".enable").size(), 2u);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    // Made without the fourth argument, these recorders add no fixed, update or late entries to
    // the exact list expected below.
    GameObject* parent = addRecorder(engine, "P");
    GameObject* child = addRecorder(engine, "K", parent);
    Ref<GameObject> hp(parent), hc(child);
    Ref<Component> hcomp(child->getComponent<CoreRecorder>());
    frame();
    events().clear();
    engine.destroy(parent);
    EXPECT_TRUE(hp) << "still there until the frame ends";
    EXPECT_TRUE(events().empty());
    frame();
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hcomp);
    // Destroying the parent takes the child along, and the whole subtree is disabled before any
    // part of it is destroyed.
    EXPECT_EQ(events(), (std::vector<std::string>{"P.disable", "K.disable", "P.destroy", "K.destroy"}));
    EXPECT_EQ(engine.find("P"), nullptr);
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    GameObject* g = addRecorder(engine, "X");
    Ref<GameObject> h(g);
    engine.destroy(g, 0.5);
    // 29 frames make about 0.483 s, short of the 0.5 s delay; the 30th reaches it.
    for (int i = 0; i < 29; ++i) frame();
    EXPECT_TRUE(h);
    frame();
    EXPECT_FALSE(h);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    GameObject* g = addRecorder(engine, "X");
    Ref<Component> c(g->getComponent<CoreRecorder>());
    engine.destroy(c.get());
    frame();
    EXPECT_FALSE(c);
    EXPECT_EQ(g->components().size(), 0u);
    EXPECT_EQ(engine.find("X"), g);
}

TEST_F(LifecycleTest, AComponentDestroyedAloneIsDisabledFirst) {
    GameObject* g = addRecorder(engine, "X");
    GameObject* other = addRecorder(engine, "Y");
    frame();
    events().clear();
    engine.destroy(g->getComponent<CoreRecorder>());
    frame();
    EXPECT_EQ(events(), (std::vector<std::string>{"X.disable", "X.destroy"}));
    // Disabled already: nothing more to disable.
    other->getComponent<CoreRecorder>()->setEnabled(false);
    events().clear();
    engine.destroy(other->getComponent<CoreRecorder>());
    frame();
    EXPECT_EQ(events(), (std::vector<std::string>{"Y.destroy"}));
}

TEST_F(LifecycleTest, HandlesDowncastAndSurviveManyDestructions) {
    std::vector<Ref<GameObject>> handles;
    for (int i = 0; i < 600; ++i) handles.emplace_back(addRecorder(engine, "N" + std::to_string(i)));
    // Created after all the doomed objects, so lookups must still find it once the slots before it
    // are gone.
    GameObject* keep = addRecorder(engine, "Keep");
    for (int i = 0; i < 600; ++i) engine.destroy(handles[i].get());
    frame();  // enough dead slots to compact the object lists
    for (auto& h : handles) EXPECT_FALSE(h);
    EXPECT_EQ(engine.find("Keep"), keep);
    Ref<Component> base(keep->getComponent<CoreRecorder>());
    // A handle to the base type converts to the concrete one while the component lives, and to
    // null once it is destroyed.
    EXPECT_NE(base.as<CoreRecorder>().get(), nullptr);
    engine.destroy(keep);
    frame();
    EXPECT_EQ(base.as<CoreRecorder>().get(), nullptr);
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPoseAndFollowsActivation) {
    GameObject* a = engine.createObject("A");
    GameObject* b = addRecorder(engine, "B");
    a->transform().setPosition({1, 2, 3});
    a->transform().setEulerAngles({0, 90, 0});
    b->transform().setPosition({1, 2, 4});
    b->transform().setParent(&a->transform());
    EXPECT_NEAR(b->transform().position().z, 4, 1e-5);
    // B lies one unit along world +z from A. Yaw 90 turns local -x into world +z, so the local
    // position is (-1,0,0).
    EXPECT_NEAR(b->transform().localPosition().x, -1, 1e-5) << "(0,0,1) in a frame turned by yaw 90";
    events().clear();
    a->setActive(false);
    EXPECT_EQ(events(), (std::vector<std::string>{"B.disable"}));
    EXPECT_FALSE(a->transform().setParent(&b->transform())) << "a parent inside the subtree is refused";
}

}  // namespace
