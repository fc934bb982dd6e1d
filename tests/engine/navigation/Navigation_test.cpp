// Navigation over small scenes built in code: a 20 m floor with its top at y = 0, and walls.
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSettings.h"
#include "engine/physics/PhysicsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using namespace pb;

namespace pbtest {
namespace {

// Builds the scene first and runs frames after: the mesh is baked from the boxes present when the
// settings start, so a box added later needs another bake.
class NavigationTest : public PhysicsTest {
protected:
    // The scene's settings object: the mesh is baked when it starts, on the first frame.
    NavMeshSettings* settings() {
        auto* s = engine.createObject("Navigation")->addComponent<NavMeshSettings>();
        // Set before the first frame so that the bake uses it. The limits in the tests below
        // follow from this 0.4 m, such as 10 - 0.4 = 9.6 for the edge of the walkable floor.
        s->agentRadius = 0.4f;
        return s;
    }
    NavMeshAgent* agent(Vec3 at, float stopping = 0) {
        GameObject* g = engine.createObject("Walker");
        g->transform().setPosition(at);
        auto* a = g->addComponent<NavMeshAgent>();
        a->stoppingDistance = stopping;
        return a;
    }
    NavMesh& nav() { return engine.module<NavMesh>(); }
    // The x = 0 wall from z = -6 to z = 6, 2 m high.
    GameObject* wall() { return box(engine, "Wall", Vec3(0, 1, 0), Vec3(1, 2, 12)); }
    void frames(int n) {
        // At 0.02 s a frame, 50 frames make one second of game time.
        for (int i = 0; i < n; ++i) engine.frame(0.02);
    }
    // Runs until the agent has arrived (at most 40 s of game time); false if it never did.
    bool walk(NavMeshAgent* a) {
        for (int i = 0; i < 2000; ++i) {
            engine.frame(0.02);
            if (a->arrived()) return true;
        }
        return false;
    }
};

// Distances on the ground: the mesh stands up to a cell's height above the floor it covers.
float flat(Vec3 a, Vec3 b) {
    // The points are copies, so flattening them leaves the caller's untouched.
    a.y = b.y = 0;
    return glm::length(a - b);
}

float pathLength(const NavPath& p) {
    float len = 0;
    // Starts at the second corner, so a path of no corners or one has length 0.
    for (size_t i = 1; i < p.corners.size(); ++i) len += glm::length(p.corners[i] - p.corners[i - 1]);
    return len;
}

// Where a segment crosses the plane x = 0, its |z|; -1 when it does not cross.
float crossingAtWall(const Vec3& a, const Vec3& b) {
    // Ends on the same side give no crossing. Past this test the two x values differ, so the
    // division below can't be by zero.
    if ((a.x < 0) == (b.x < 0)) return -1;
    // For a = (-1, 0, 6) and b = (1, 0, 7), t is -1 / -2 = 0.5 and the crossing lies at z = 6.5.
    float t = a.x / (a.x - b.x);
    return std::abs(a.z + (b.z - a.z) * t);
}

struct Blocker {
    const char* name;
    bool trigger;
    int body;  // 0 none, 1 kinematic, 2 simulated
    bool blocks;
};
// Found by googletest through the argument's type, so a failure shows the case's name instead of
// its raw bytes.
void PrintTo(const Blocker& b, std::ostream* os) { *os << b.name; }

class NavigationBlockerTest : public NavigationTest, public ::testing::WithParamInterface<Blocker> {};

TEST_P(NavigationBlockerTest, APathGoesAroundStaticWallsOnly) {
    const Blocker& b = GetParam();
    floor(engine, 0, 20);
    GameObject* w = wall();
    w->getComponent<BoxCollider>()->isTrigger = b.trigger;
    // Without gravity the simulated wall keeps its place, so a straight path past it comes from
    // the bake leaving it out and not from the wall having dropped away.
    if (b.body) body(w, 1, b.body == 1)->useGravity = false;
    settings();
    frames(1);
    ASSERT_TRUE(nav().ready());

    // Start and goal face each other across the wall, so the straight line runs through its
    // middle.
    NavPath p = nav().findPath(Vec3(-5, 0, 0), Vec3(5, 0, 0));
    ASSERT_EQ(p.status, NavPathStatus::Complete);
    ASSERT_GE(p.corners.size(), 2u);
    EXPECT_NEAR(p.corners.front().x, -5, 0.2f);
    EXPECT_NEAR(p.corners.back().x, 5, 0.2f);
    if (!b.blocks) {
        // Two corners are just the start and the goal: a straight path of about 10 m.
        EXPECT_EQ(p.corners.size(), 2u);
        EXPECT_NEAR(pathLength(p), 10, 0.3f);
        return;
    }
    // Round one end of the wall, never through it, and keeping the agent's radius from it.
    EXPECT_GT(p.corners.size(), 2u);
    // From (-5, 0) to the wall's end at (0, 6) is the root of 25 + 36, about 7.8 m, and the same
    // again to the goal: 15.6 m, less 0.5 m of tolerance.
    EXPECT_GT(pathLength(p), 2 * std::sqrt(25.0f + 36.0f) - 0.5f);
    for (size_t i = 1; i < p.corners.size(); ++i) {
        float z = crossingAtWall(p.corners[i - 1], p.corners[i]);
        if (z >= 0) {
            // The wall ends at 6 and the agent's radius adds 0.4, so a crossing belongs at 6.4 or
            // beyond; 0.1 is left for the mesh's coarseness.
            EXPECT_GT(z, 6.3f) << "segment " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Blockers, NavigationBlockerTest,
                         ::testing::Values(Blocker{"Static", false, 0, true}, Blocker{"Kinematic", false, 1, true},
                                           Blocker{"Simulated", false, 2, false}, Blocker{"Trigger", true, 0, false}),
                         [](const ::testing::TestParamInfo<Blocker>& i) { return std::string(i.param.name); });

TEST_F(NavigationTest, TheBakeIsLoggedAndOnlyAScenesSettingsAskForIt) {
    floor(engine, 0, 20);
    NavMeshAgent* a = agent(Vec3(0, 0, 0));
    a->setDestination(Vec3(5, 0, 0));
    frames(5);
    // Asked through findModule, which can answer null; nav() returns a reference and couldn't show
    // that the module is absent.
    EXPECT_EQ(engine.findModule<NavMesh>(), nullptr);
    EXPECT_EQ(a->transform().position(), Vec3(0, 0, 0));
    EXPECT_FALSE(Log::instance().contains("navigation: baked"));

    settings();
    frames(1);
    EXPECT_TRUE(nav().ready());
    EXPECT_GT(nav().polygonCount(), 0);
    EXPECT_TRUE(Log::instance().contains("navigation: baked"));

    // The mesh goes with the scene's settings: an agent then stays where it is.
    a->setDestination(Vec3(5, 0, 0));
    frames(1);
    // Taken once the agent is under way, so the check below measures how far it still gets after
    // the settings are destroyed.
    const Vec3 before = a->transform().position();
    engine.destroy(engine.find("Navigation"));
    frames(20);
    EXPECT_FALSE(nav().ready());
    // Without a mesh a query answers None; it remains a valid call.
    EXPECT_EQ(nav().findPath(Vec3(0, 0, 0), Vec3(5, 0, 0)).status, NavPathStatus::None);
    EXPECT_LT(glm::length(a->transform().position() - before), 0.2f);
    EXPECT_TRUE(a->pathCorners().empty());
}

TEST_F(NavigationTest, AnAgentArrivesAndStopsWithinItsStoppingDistance) {
    floor(engine, 0, 20);
    wall();
    settings();
    const Vec3 goal(5, 0, 2);
    for (float stopping : {0.0f, 1.5f}) {
        NavMeshAgent* a = agent(Vec3(-5, 0, 0), stopping);
        a->setDestination(goal);
        ASSERT_TRUE(walk(a)) << "stopping " << stopping;
        EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
        const float d = flat(a->transform().position(), goal);
        EXPECT_LE(d, stopping + 0.1f) << "stopping " << stopping;
        // With a stopping distance of 1.5 the agent must rest between 1.4 and 1.6 m from the goal.
        // With 0 this lower bound is negative and the upper one does the work.
        EXPECT_GE(d, stopping - 0.1f) << "stopping " << stopping << ": it overran";
        // It went round the wall (its x crossed 0 beyond the wall's end) and now stays.
        const Vec3 rest = a->transform().position();
        // One second of game time, enough for a slow drift to show.
        frames(50);
        EXPECT_LT(glm::length(a->transform().position() - rest), 1e-3f);
        EXPECT_EQ(a->velocity(), Vec3(0));
        engine.destroy(a->gameObject());
        // Runs a frame so that the destroyed agent is gone before the next one starts from the
        // same place.
        frames(1);
    }
}

TEST_F(NavigationTest, AnAgentNeverOutrunsItsSpeed) {
    floor(engine, 0, 20);
    settings();
    NavMeshAgent* a = agent(Vec3(-8, 0, 0));
    a->speed = 2;
    a->setDestination(Vec3(8, 0, 0));
    frames(1);
    // Sampled after the first frame, so that being placed on the mesh doesn't count as speed.
    Vec3 last = a->transform().position();
    float fastest = 0;
    // At 2 m/s, 200 frames cover about 8 of the 16 m, so the agent is still walking when the loop
    // ends.
    for (int i = 0; i < 200; ++i) {
        frames(1);
        // The distance of a single frame over its 0.02 s: one frame that jumps is caught, where an
        // average would hide it.
        fastest = std::max(fastest, glm::length(a->transform().position() - last) / 0.02f);
        last = a->transform().position();
    }
    EXPECT_LE(fastest, 2.0f + 1e-3f);
    // An agent that stood still would pass the upper limit too, so it must also come near its full
    // speed.
    EXPECT_GT(fastest, 1.9f);
}

struct Push {
    const char* name;
    Vec3 to;
};
void PrintTo(const Push& p, std::ostream* os) { *os << p.name; }

class NavigationPushTest : public NavigationTest, public ::testing::WithParamInterface<Push> {};

TEST_P(NavigationPushTest, AnAgentPushedOffTheMeshIsKeptOnIt) {
    floor(engine, 0, 20);
    wall();
    settings();
    NavMeshAgent* a = agent(Vec3(-3, 0, 0));
    // Lets the mesh be baked and the agent settle on it, so that the push starts from a known good
    // state.
    frames(2);
    ASSERT_TRUE(a->onMesh());
    a->transform().setPosition(GetParam().to);
    frames(1);
    const Vec3 p = a->transform().position();
    Vec3 nearest;
    ASSERT_TRUE(nav().nearestPoint(p, nearest));
    // A point on the mesh is its own nearest point, up to 5 cm.
    EXPECT_LT(glm::length(nearest - p), 0.05f) << p.x << "," << p.y << "," << p.z;
    EXPECT_LE(std::abs(p.x), 10 - 0.4f + 0.05f);
    EXPECT_LE(std::abs(p.z), 10 - 0.4f + 0.05f);
    // The wall reaches 0.5 m to each side of x = 0 and the radius adds 0.4; with 5 cm of
    // tolerance, an x within 0.85 is too close as long as z lies between the wall's ends.
    EXPECT_FALSE(std::abs(p.x) < 0.5f + 0.35f && std::abs(p.z) < 6) << "inside the wall at " << p.x;
    // The height is checked as well: the upward push starts 3 m above the floor and must come back
    // down.
    EXPECT_NEAR(p.y, 0, 0.15f);
}

INSTANTIATE_TEST_SUITE_P(Pushes, NavigationPushTest,
                         ::testing::Values(Push{"PastTheEdge", Vec3(-14, 0, 0)}, Push{"IntoTheWall", Vec3(0, 0, 0)},
                                           Push{"Upwards", Vec3(-3, 3, 0)}),
                         [](const ::testing::TestParamInfo<Push>& i) { return std::string(i.param.name); });

TEST_F(NavigationTest, AnUnreachableDestinationIsReported) {
    // Two floors with a 2 m gap between them (x from -10 to 0, and from 2 to 12).
    box(engine, "Near", Vec3(-5, -0.5f, 0), Vec3(10, 1, 10));
    box(engine, "Far", Vec3(7, -0.5f, 0), Vec3(10, 1, 10));
    settings();
    frames(1);
    struct Case {
        Vec3 goal;
        NavPathStatus status;
    } cases[] = {{Vec3(-2, 0, 3), NavPathStatus::Complete},
                 {Vec3(8, 0, 0), NavPathStatus::Partial},
                 {Vec3(60, 0, 60), NavPathStatus::None}};
    // The mesh's own query and the agent's status must agree for each goal, from the same start.
    for (const Case& c : cases) {
        const char* want = navPathStatusName(c.status);
        EXPECT_EQ(nav().findPath(Vec3(-6, 0, 0), c.goal).status, c.status) << want;
        NavMeshAgent* a = agent(Vec3(-6, 0, 0));
        a->setDestination(c.goal);
        frames(1);
        EXPECT_EQ(a->pathStatus(), c.status) << want;
        // Twelve seconds of game time; the reachable goal is 5 m away.
        frames(600);
        const Vec3 p = a->transform().position();
        EXPECT_LT(p.x, 0) << want << ": it left its floor";
        if (c.status == NavPathStatus::Complete) {
            EXPECT_LT(flat(p, c.goal), 0.1f);
        }
        if (c.status == NavPathStatus::Partial) {
            // It walks to the nearest reachable point, at its floor's edge, and stops there.
            EXPECT_TRUE(a->arrived()) << want;
            // The floor ends at x = 0 and the mesh a radius short of it, near -0.4, so stopping
            // beyond -1 means it went as far as it could.
            EXPECT_GT(p.x, -1);
        }
        if (c.status == NavPathStatus::None) {
            EXPECT_NEAR(p.x, -6, 0.05f) << want << ": it moved without a path";
            // Standing still for want of a path must not pass for having arrived.
            EXPECT_FALSE(a->arrived());
        }
        engine.destroy(a->gameObject());
        frames(1);
    }
}

TEST_F(NavigationTest, ThePiecesOfTheMeshAgreeWithThePathsAndFollowARebake) {
    // The two floors of the gap test; then a bridge over the gap and the mesh baked again.
    box(engine, "Near", Vec3(-5, -0.5f, 0), Vec3(10, 1, 10));
    box(engine, "Far", Vec3(7, -0.5f, 0), Vec3(10, 1, 10));
    settings();
    frames(1);
    const Vec3 start(-6, 0, 0);
    struct Case {
        const char* name;
        Vec3 at;
    } cases[] = {{"same floor", Vec3(-2, 0, 3)},
                 {"same floor, far corner", Vec3(-9, 0, -4)},
                 {"across the gap", Vec3(8, 0, 0)},
                 {"across the gap, near its edge", Vec3(2.6f, 0, 2)}};
    // Holds two answers against each other: whether a path is complete, and whether both points
    // lie on the same island.
    auto check = [&](bool bridged) {
        // Looked up on each call, so nothing relies on an island number surviving a bake.
        const int home = nav().islandAt(start);
        // Inside a lambda this leaves just the lambda: the test itself goes on after a failure.
        ASSERT_GE(home, 0);
        for (const Case& c : cases) {
            const bool complete = nav().findPath(start, c.at).status == NavPathStatus::Complete;
            // The gap runs from x = 0 to 2, so 1 parts the near goals from the far ones. The goal
            // at 2.6 is still on the mesh, which starts a radius in from the edge, at 2.4.
            const bool across = c.at.x > 1;
            EXPECT_EQ(complete, !across || bridged) << c.name << (bridged ? ", bridged" : "");
            EXPECT_EQ(nav().islandAt(c.at) == home, complete) << c.name << (bridged ? ", bridged" : "");
        }
        EXPECT_EQ(nav().islandAt(Vec3(60, 0, 60)), -1) << "off the mesh";
    };
    check(false);
    // Spans x from -0.5 to 2.5 with its top at y = 0, so it overlaps both floors by half a metre
    // and leaves no seam or step.
    box(engine, "Bridge", Vec3(1, -0.5f, 0), Vec3(3, 1, 3));
    // Called directly, with the settings already in use: the new mesh is there on return, without
    // a frame in between.
    ASSERT_TRUE(nav().bake(nav().settings()));
    check(true);
}

}  // namespace
}  // namespace pbtest
