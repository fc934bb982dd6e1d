// The AI agent's states over a small navigation scene: a 20 m floor with its top at y = 0.
#include "platform/ai/AiAgent.h"
#include "engine/animation/Animation.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSettings.h"
#include "engine/physics/PhysicsFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pb;

namespace pbtest {
namespace {

// At 50 frames to the second, frame counts convert directly: 75 frames are 1.5 s and 1500 are 30
// s.
constexpr double kStep = 0.02;

// Base of the tests in this file. Each test calls person() once, since the call also lays the
// floor, then sets the agent's fields before the first frame and moves time on with seconds() or
// its own frame loop.
class AiAgentTest : public PhysicsTest {
protected:
    // A person on the floor with the four poses as legacy clips, and a walking agent.
    AiAgent* person(Vec3 at, bool navigation = true) {
        floor(engine, 0, 20);
        // Without navigation the scene gets neither these settings nor a NavMeshAgent on the
        // person, which is how a test puts the agent in a world it cannot walk in.
        if (navigation) engine.createObject("Navigation")->addComponent<NavMeshSettings>()->agentRadius = 0.4f;
        GameObject* g = engine.createObject("Person");
        g->transform().setPosition(at);
        auto* anim = g->addComponent<Animation>();
        for (const char* clip : {"Idle1", "MOVE", "Cheer", "Duck"}) anim->addClip(clip, 1, true);
        if (navigation) g->addComponent<NavMeshAgent>()->speed = 3;
        return g->addComponent<AiAgent>();
    }
    // Adding 0.5 rounds to the nearest frame, so a quotient that lands just under a whole number
    // does not lose a frame: 0.6 s gives 30 frames.
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s / kStep + 0.5); ++i) engine.frame(kStep);
    }
    static bool posing(AiAgent* a, const char* clip) {
        return a->gameObject()->getComponent<Animation>()->isPlaying(clip);
    }
};

// Distance over the ground. Both vectors are copies, so clearing y leaves the caller's positions
// alone, and a difference in height cannot fail a check.
float flat(Vec3 a, Vec3 b) {
    a.y = b.y = 0;
    return glm::length(a - b);
}

struct ReactCase {
    const char* state;
    const char* pose;
};

class AiReactTest : public AiAgentTest, public ::testing::WithParamInterface<ReactCase> {};

TEST_P(AiReactTest, AReactionHoldsItsPoseForItsTimeThenIdles) {
    const ReactCase& c = GetParam();
    AiAgent* a = person(Vec3(0), false);
    // The two waits below bracket this time: after 1.5 s the pose must still hold, and after 0.6 s
    // more, 2.1 s in all, it must have ended.
    a->reactSeconds = 2;
    // One frame lets the agent enter its start state before the test asks for another.
    seconds(kStep);
    ASSERT_EQ(a->currentStateName(), "Idle");
    EXPECT_TRUE(posing(a, "Idle1"));
    ASSERT_TRUE(a->setState(c.state));
    EXPECT_EQ(a->currentStateName(), c.state);
    EXPECT_TRUE(posing(a, c.pose));
    seconds(1.5);
    EXPECT_EQ(a->currentStateName(), c.state);
    seconds(0.6);
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_TRUE(posing(a, "Idle1"));
}

// The state name becomes the suffix of the test name, so it has to be unique and made of
// characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(States, AiReactTest, ::testing::Values(ReactCase{"Cheer", "Cheer"}, ReactCase{"Duck", "Duck"}),
                         [](const auto& info) { return std::string(info.param.state); });

TEST_F(AiAgentTest, AnUnknownStateChangesNothing) {
    AiAgent* a = person(Vec3(0), false);
    seconds(kStep);
    // Duck is chosen because it is not the state the agent starts in: a refused request that fell
    // back to Idle would show up here.
    a->setState("Duck");
    EXPECT_FALSE(a->setState("Dance"));
    EXPECT_EQ(a->currentStateName(), "Duck");
    EXPECT_EQ(a->state("Dance"), nullptr);
}

struct IdleCase {
    const char* name;
    float idleSeconds;
    bool points;
    bool wanders;
    const char* after;  // the state the first second of "Idle" leads to ("Idle": none)
};

class AiIdleTest : public AiAgentTest, public ::testing::WithParamInterface<IdleCase> {};

// With points the agent patrols, even if it may also wander; without them it seeks if it wanders
// and otherwise stays. An idle time of 0 means Idle never ends by itself, whatever else is set.
TEST_P(AiIdleTest, IdleEndsInPatrolThenSeekOrStays) {
    const IdleCase& c = GetParam();
    AiAgent* a = person(Vec3(0));
    a->idleSeconds = c.idleSeconds;
    a->wanders = c.wanders;
    if (c.points) {
        GameObject* points = engine.createObject("Points");
        engine.createObject("P1", points)->transform().setPosition(Vec3(4, 0, 0));
        a->patrolState()->setPatrolPoints(&points->transform());
    }
    // The states the agent passes through in 1.5 s, each once in a row.
    std::vector<std::string> seen;
    // With an idle time of 1 s the change is due near frame 50 of 75, which leaves about half a
    // second for it to show.
    for (int i = 0; i < 75; ++i) {
        engine.frame(kStep);
        if (i == 25) {
            EXPECT_EQ(a->currentStateName(), "Idle") << "half a second in";
        }
        // Only a change is stored, so the second entry is the state that followed Idle, even if
        // the agent moves on again before the loop ends.
        if (seen.empty() || seen.back() != a->currentStateName()) seen.push_back(a->currentStateName());
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "Idle");
    // A single entry means the agent never left Idle.
    const std::string next = seen.size() > 1 ? seen[1] : "Idle";
    EXPECT_EQ(next, c.after);
}

INSTANTIATE_TEST_SUITE_P(States, AiIdleTest,
                         ::testing::Values(IdleCase{"patrols", 1, true, true, "Patrol"},
                                           IdleCase{"seeks", 1, false, true, "Seek"},
                                           IdleCase{"stays", 1, false, false, "Idle"},
                                           IdleCase{"for_ever", 0, true, true, "Idle"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AiAgentTest, PatrolWalksItsPointsInOrderAndStartsAgain) {
    AiAgent* a = person(Vec3(-6, 0, -6));
    // Set before the first frame, so that the agent begins with the patrol and not with Idle.
    a->startState = "Patrol";
    GameObject* points = engine.createObject("Points");
    const std::vector<Vec3> at = {Vec3(-4, 0, -4), Vec3(4, 0, -4), Vec3(4, 0, 4)};
    for (size_t i = 0; i < at.size(); ++i)
        engine.createObject("P" + std::to_string(i), points)->transform().setPosition(at[i]);
    // The children of the given transform become the points, in the order they were created.
    a->patrolState()->setPatrolPoints(&points->transform());
    ASSERT_EQ(a->patrolState()->points().size(), 3u);

    // The points reached, in the order the agent came within half a metre of them.
    std::vector<size_t> reached;
    // The way from the start through all three points and back to the first is about 30 m, some 10
    // s at speed 3, so the limit of 30 s is reached only if the agent gets stuck.
    for (int i = 0; i < 1500 && reached.size() < 4; ++i) {
        engine.frame(kStep);
        for (size_t p = 0; p < at.size(); ++p)
            if (flat(a->transform().position(), at[p]) < 0.5f && (reached.empty() || reached.back() != p))
                reached.push_back(p);
    }
    // The second 0 is the proof that the patrol wraps round after its last point.
    EXPECT_EQ(reached, (std::vector<size_t>{0, 1, 2, 0}));
    EXPECT_EQ(a->currentStateName(), "Patrol");
    EXPECT_TRUE(posing(a, "MOVE"));
}

TEST_F(AiAgentTest, ADisabledNavigationAgentHoldsThePatrolUntilEnabled) {
    AiAgent* a = person(Vec3(-4, 0, 0));
    a->startState = "Patrol";
    GameObject* points = engine.createObject("Point");
    points->transform().setPosition(Vec3(4, 0, 0));
    // This object has no children, so its own position serves as the only point.
    a->patrolState()->setPatrolPoints(&points->transform());
    auto* nav = a->gameObject()->getComponent<NavMeshAgent>();
    // The patrol has to be under way before the navigation agent is disabled, or the test would
    // only show a late start.
    seconds(kStep);
    nav->setEnabled(false);
    const Vec3 before = a->transform().position();
    seconds(2);
    // At speed 3 the agent would have covered about 6 m in these two seconds.
    EXPECT_LT(flat(a->transform().position(), before), 1e-3f);
    nav->setEnabled(true);
    // The remaining 8 m take a little under 3 s, so 4 s are enough if the patrol kept its target.
    seconds(4);
    EXPECT_LT(flat(a->transform().position(), Vec3(4, 0, 0)), 0.5f);
}

TEST_F(AiAgentTest, SeekWalksToAReachablePointThenIdles) {
    AiAgent* a = person(Vec3(0));
    a->seekRadius = 5;
    seconds(kStep);
    ASSERT_TRUE(a->setState("Seek"));
    auto* nav = a->gameObject()->getComponent<NavMeshAgent>();
    bool walked = false;
    // The loop ends as soon as the agent leaves Seek, with 1000 frames, or 20 s, as the limit.
    for (int i = 0; i < 1000 && a->currentStateName() == "Seek"; ++i) {
        engine.frame(kStep);
        // Remembered across frames, because the agent may already stand still when the loop ends.
        walked = walked || glm::length(nav->velocity()) > 0.1f;
    }
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_TRUE(walked);
    // Half a metre is allowed on top of the seek radius of 5.
    EXPECT_LE(flat(a->transform().position(), Vec3(0)), 5.5f);
    // A complete path from the start shows that the chosen spot was reachable and not merely
    // close.
    EXPECT_TRUE(engine.module<NavMesh>().findPath(Vec3(0), a->transform().position()).status ==
                NavPathStatus::Complete);
}

TEST_F(AiAgentTest, SeekWithoutAMeshGivesUpAtOnce) {
    AiAgent* a = person(Vec3(0), false);
    seconds(kStep);
    a->setState("Seek");
    seconds(kStep);
    EXPECT_EQ(a->currentStateName(), "Idle");
}

}  // namespace
}  // namespace pbtest
