// The office spider, the activation zones and the crowd's glue, on objects built in code.
// Contacts are delivered by hand: `stay` and `leave` are the pet's collider in and out of a zone.
#include "QuietLog.h"
#include "engine/animation/Animation.h"
#include "engine/animation/SplineFollower.h"
#include "engine/core/Engine.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/UISlider.h"
#include "level/CurrentPTrigger.h"
#include "level/CurrentPosition.h"
#include "level/PavoukLife.h"
#include "level/SetPatrolPoints.h"
#include "level/SwichStateAi.h"
#include "level/animationON_Off.h"
#include "platform/ai/AiAgent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pb;

namespace pbtest {
namespace {

// Covers a spider killed by bites, zones that wake and rest a character, the reactions of idle
// people and the walkers kept at their desks. The tests build bare objects in an engine, advance
// it in steps of a sixtieth of a second and read the components' state back. Time matters for the
// zones: each puts its character to rest about a second after start and answers the pet only
// afterwards, so most zone tests run 1.1 seconds before the first contact. Trigger callbacks are
// called directly and take effect at once, so the checks after them need no further frame.
constexpr double kFrame = 1.0 / 60;

class CrowdTest : public ::testing::Test {
protected:
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    // Rounds to the nearest whole frame, so 0.25 s is 15 frames and 1.1 s is 66. Without the added
    // half, a quotient a hair under a whole number would lose a frame.
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    // Makes a new object on every call, so two calls with one tag give two different bodies. The
    // tests vary only the tag, which is what decides how a trigger answers.
    Collider& toucher(const std::string& tag) {
        GameObject* g = engine.createObject(tag + " body");
        g->setTag(tag);
        return *g->addComponent<BoxCollider>();
    }
    // A character with the resting list's clips (all looping; `clip` its default) on a path.
    struct Character {
        GameObject* object;
        Animation* anim;
        SplineFollower* follower;
        GameObject* path;
        GameObject* bar;
        animationON_Off* zone;
    };
    // Wires the zone to the character but leaves its Spliny unset, as the zone takes that from the
    // follower's path at start. Run at least one frame before relying on it or on the default clip
    // playing.
    Character character(const std::string& defaultClip) {
        Character c{};
        c.object = engine.createObject("araneae_tenebrae");
        c.anim = c.object->addComponent<Animation>();
        // Because the clips loop, one that is no longer playing was stopped by something and did
        // not simply run out.
        for (const char* clip : {"Sitidle", "Lookaround", "Duck", "Work_computer", "Idle1", "MOVE", "deathNormal"})
            c.anim->addClip(clip, 1, true);
        c.anim->clip = defaultClip;
        c.follower = c.object->addComponent<SplineFollower>();
        c.follower->points = {Vec3(0), Vec3(2, 0, 0), Vec3(2, 0, 2)};
        c.path = engine.createObject("path");
        c.follower->path = Ref<GameObject>(c.path);
        c.bar = engine.createObject("health bar");
        GameObject* zone = engine.createObject("zone");
        zone->addComponent<BoxCollider>()->isTrigger = true;
        c.zone = zone->addComponent<animationON_Off>();
        c.zone->anim = Ref<Animation>(c.anim);
        c.zone->Spline = Ref<SplineFollower>(c.follower);
        c.zone->HealthBar = Ref<GameObject>(c.bar);
        return c;
    }
    // True only when follower, path and bar are all on. A false result therefore proves just one
    // of them off, which is why some tests also check the follower by itself.
    static bool awake(const Character& c) {
        return c.follower->enabled() && c.path->activeSelf() && c.bar->activeSelf();
    }

    QuietLog quiet_;
    Engine engine;
};

// ---- the spider ----

TEST_F(CrowdTest, ASpiderDiesAfterThreeToFiveBitesAndClosesItsZone) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        // Bites are random, so each seed is set before anything is built and a failing seed can be
        // run again with the same result.
        engine.random().reseed(seed);
        Character c = character("MOVE");
        auto* spider = c.object->addComponent<PavoukLife>();
        spider->trigger = Ref<animationON_Off>(c.zone);
        auto* slider = engine.createObject("slider", c.bar)->addComponent<UISlider>();
        slider->setValue(1);
        spider->slider = Ref<UISlider>(slider);
        // Runs past start and the zone's own first rest. No frame runs after this, so everything
        // checked below is the direct effect of Damage().
        seconds(1.2);
        int bites = 0;
        // The limit of ten ends the loop if the spider never dies; the count check below then
        // fails instead of the test hanging.
        while (!spider->deadBool && bites < 10) {
            const int before = spider->LifeEnergy;
            spider->Damage();
            ++bites;
            EXPECT_GE(before - spider->LifeEnergy, 20);
            EXPECT_LE(before - spider->LifeEnergy, 49);
            // The last bite can take the life below zero: 49, 49 and 20 from 100 leave -18, and
            // the slider must then read 0.
            EXPECT_NEAR(slider->value, std::max(spider->LifeEnergy, 0) / 100.0f, 1e-5f);
            EXPECT_EQ(spider->deadBool, spider->LifeEnergy <= 0);
        }
        // These bounds follow from bites of 20 to 49 on a life of 100: two of at most 49 still
        // leave 2, while five of at least 20 use up all of it.
        EXPECT_GE(bites, 3);
        EXPECT_LE(bites, 5);
        EXPECT_EQ(c.object->name(), "deadSpider");
        EXPECT_FALSE(c.bar->activeSelf()) << "the slider's parent is the health bar";
        EXPECT_FALSE(c.follower->enabled());
        EXPECT_FALSE(c.path->activeSelf());
        EXPECT_TRUE(c.zone->stop);
        EXPECT_TRUE(c.anim->isPlaying("deathNormal"));
        const int left = spider->LifeEnergy;
        spider->Damage();
        EXPECT_EQ(spider->LifeEnergy, left) << "a dead spider takes no more bites";
    }
}

// ---- the activation zone ----

TEST_F(CrowdTest, AZoneIgnoresThePetUntilItHasPutItsCharacterToRest) {
    Character c = character("MOVE");
    Collider& pet = toucher("Player");
    frames(1);  // start: the default clip plays, the path is found
    EXPECT_EQ(c.zone->Spliny.get(), c.path);
    EXPECT_TRUE(c.anim->isPlaying("MOVE"));
    // The first contact only sets Enter. It neither wakes the character nor cancels the rest still
    // to come.
    c.zone->onTriggerStay(pet);
    EXPECT_TRUE(c.zone->Enter);
    seconds(0.5);
    c.zone->onTriggerStay(pet);
    EXPECT_TRUE(c.follower->enabled()) << "not put to rest yet";
    // Together with the frames above this makes 67 frames, about 1.12 s, so the rest must have
    // come between 0.52 s and here.
    seconds(0.6);
    // At rest: the playing clip off (MOVE sped up to 3 first), the path and bar hidden.
    EXPECT_FALSE(c.zone->Enter);
    EXPECT_FALSE(c.anim->isPlaying("MOVE"));
    EXPECT_FLOAT_EQ(c.anim->find("MOVE")->speed, 3);
    EXPECT_FALSE(awake(c));
    EXPECT_FALSE(c.follower->enabled());

    // The rest cleared Enter, so this contact counts as a new arrival and wakes the character.
    c.zone->onTriggerStay(pet);
    EXPECT_TRUE(c.zone->Enter);
    EXPECT_TRUE(awake(c));
    EXPECT_TRUE(c.anim->isPlaying("MOVE"));
}

// One body leaving an awake zone: its tag, and whether the character should then go to rest.
struct LeaveCase {
    const char* name;
    const char* tag;
    bool rests;
};

class ZoneLeave : public CrowdTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ZoneLeave, ThePetOrAPetTaggedObjectLeavingPutsTheCharacterToRest) {
    const LeaveCase& lc = GetParam();
    Character c = character("Sitidle");
    Collider& pet = toucher("Player");
    // Gets the start's rest over with; a contact made earlier would not wake the character.
    seconds(1.1);
    c.zone->onTriggerStay(pet);
    ASSERT_TRUE(awake(c));
    ASSERT_TRUE(c.anim->isPlaying("Sitidle"));
    c.anim->find("MOVE")->enabled = true;  // a second clip playing: only the first of the list stops
    // The body that leaves is a new object and not the one that entered, so the zone is shown to
    // judge by tag and not by identity.
    c.zone->onTriggerExit(toucher(lc.tag));
    EXPECT_EQ(c.zone->Enter, !lc.rests);
    EXPECT_EQ(awake(c), !lc.rests);
    EXPECT_EQ(c.anim->isPlaying("Sitidle"), !lc.rests);
    EXPECT_TRUE(c.anim->isPlaying("MOVE"));
    EXPECT_FLOAT_EQ(c.anim->find("MOVE")->speed, 1) << "only the start's rest speeds MOVE up";
}

INSTANTIATE_TEST_SUITE_P(Crowd, ZoneLeave,
                         ::testing::Values(LeaveCase{"player", "Player", true}, LeaveCase{"pet", "Kocka", true},
                                           LeaveCase{"ball", "Ball", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrowdTest, AClosedZoneWakesNothingAndStopsEveryAnimationWhenThePetLeaves) {
    Character c = character("MOVE");
    Collider& pet = toucher("Player");
    seconds(1.1);
    // Closes the zone by hand, the state a spider's death leaves it in, while its character is at
    // rest.
    c.zone->stop = true;
    c.zone->onTriggerStay(pet);
    EXPECT_FALSE(awake(c));
    EXPECT_FALSE(c.zone->Enter);
    c.anim->play("deathNormal");
    // An open zone stops only the first playing clip of its list on leaving; a closed one must
    // stop everything, the death clip included.
    c.zone->onTriggerExit(pet);
    EXPECT_FALSE(c.anim->isPlaying());
}

// ---- the crowd ----

class CrowdAgentTest : public CrowdTest {
protected:
    // The person has already run its first frame on return, so a state set by a test comes after
    // the start that gives Idle and is not replaced by it.
    AiAgent* person(const std::string& name = "M_worker") {
        GameObject* g = engine.createObject(name);
        auto* a = g->addComponent<AiAgent>();
        frames(1);  // start: "Idle"
        return a;
    }
};

struct ReactCase {
    const char* name;
    const char* state;  // before
    const char* tag;    // who enters; "" for a television's message
    bool reacts;
};

class CrowdReact : public CrowdAgentTest, public ::testing::WithParamInterface<ReactCase> {};

TEST_P(CrowdReact, OnlyAnIdlePersonCheersOrDucks) {
    const ReactCase& c = GetParam();
    AiAgent* a = person();
    GameObject* zone = engine.createObject("reaction zone");
    auto* react = zone->addComponent<SwichStateAi>();
    react->fsm = Ref<AiAgent>(a);
    // Stops the case if the state was not taken, as a person still Idle would otherwise be judged
    // by the wrong row.
    ASSERT_TRUE(a->setState(c.state));
    // The pet comes in through the trigger and the television through the message a1, and both
    // must obey the same rule. No frame runs before the state is read, so the agent cannot change
    // it by itself.
    if (*c.tag) react->onTriggerEnter(toucher(c.tag));
    else zone->sendMessage("a1");
    const std::string now = a->currentStateName();
    if (c.reacts) EXPECT_TRUE(now == "Cheer" || now == "Duck") << now;
    else EXPECT_EQ(now, c.state);
}

INSTANTIATE_TEST_SUITE_P(Crowd, CrowdReact,
                         ::testing::Values(ReactCase{"pet_idle", "Idle", "Player", true},
                                           ReactCase{"tv_idle", "Idle", "", true},
                                           ReactCase{"pet_seeking", "Seek", "Player", false},
                                           ReactCase{"tv_cheering", "Cheer", "", false},
                                           ReactCase{"ball_idle", "Idle", "Ball", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrowdAgentTest, ReactionsAreCheersAndDucksBoth) {
    AiAgent* a = person();
    auto* react = engine.createObject("zone")->addComponent<SwichStateAi>();
    react->fsm = Ref<AiAgent>(a);
    std::vector<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        // A reaction starts only from Idle, so the person is put back before every try. Were both
        // reactions equally likely, twenty tries would miss one of them about once in 500,000
        // runs.
        a->setState("Idle");
        react->a1();
        seen.push_back(a->currentStateName());
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Cheer"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Duck"), seen.end());
}

// Both ways in, the trigger and the message's method, must cope with an fsm that was never set.
TEST_F(CrowdAgentTest, AReactionZoneWithoutAnAgentDoesNothing) {
    auto* react = engine.createObject("zone")->addComponent<SwichStateAi>();
    react->onTriggerEnter(toucher("Player"));
    react->a1();
    EXPECT_EQ(react->fsm.get(), nullptr);
}

// A walker at its desk: a child of the desk, 1 m to its side after a walk.
class Walker : public CrowdAgentTest {
protected:
    void SetUp() override {
        desk = engine.createObject("desk");
        // The desk stands away from the origin so that local and world places differ: a walker
        // wrongly sent to the world's origin would be at local (-5, 0, -5) and fail atDesk().
        desk->transform().setPosition(Vec3(5, 0, 5));
        walker = engine.createObject("M_walker", desk);
        nav = walker->addComponent<NavMeshAgent>();
        agent = walker->addComponent<AiAgent>();
        keeper = walker->addComponent<CurrentPosition>();
        // The keeper finds its agent and its navigation in this frame, so it must run before the
        // agent is disabled.
        frames(1);
        // The agent's own transitions are held: a state set here lasts as long as a test needs.
        agent->setEnabled(false);
    }
    // Changes both place and heading, so atDesk() holds again only if the keeper restores the two
    // of them.
    void wander() {
        walker->transform().setLocalPosition(Vec3(1, 0, 0));
        walker->transform().setLocalEulerAngles(Vec3(0, 90, 0));
    }
    bool atDesk() const {
        return glm::length(walker->transform().localPosition()) < 1e-5f &&
               glm::length(walker->transform().localEulerAngles()) < 1e-3f;
    }
    GameObject* desk = nullptr;
    GameObject* walker = nullptr;
    NavMeshAgent* nav = nullptr;
    AiAgent* agent = nullptr;
    CurrentPosition* keeper = nullptr;
};

TEST_F(Walker, IdlePinsTheWalkerToItsPlaceOtherStatesWalk) {
    EXPECT_EQ(keeper->fsm.get(), agent);
    EXPECT_EQ(keeper->pohyb.get(), nav);
    wander();
    // Long enough for the keeper to act, which it does in ticks and not necessarily on the next
    // frame.
    seconds(0.25);
    EXPECT_TRUE(atDesk());
    EXPECT_FALSE(nav->enabled());
    agent->setState("Cheer");
    wander();
    seconds(0.25);
    // Leaving Idle must also switch navigation back on, or the walker could never set off again.
    EXPECT_TRUE(nav->enabled());
    EXPECT_FALSE(atDesk());
}

TEST_F(Walker, AfterFifteenSecondsOfSeekingTheWalkerIsPutBackEveryTick) {
    agent->setState("Seek");
    seconds(14.5);
    wander();
    seconds(0.1);
    EXPECT_FALSE(atDesk()) << "within the first 15 s a seek walks freely";
    EXPECT_TRUE(nav->enabled());
    // Brings the seek to about 15.6 s, past the limit. The walker may have been put back during
    // this second, so it is moved off once more to catch a fresh return.
    seconds(1.0);
    wander();
    bool putBack = false;
    for (int i = 0; i < static_cast<int>(0.3 / kFrame); ++i) {
        engine.frame(kFrame);
        // Looks on every frame and remembers a hit, so a walker that is put back and then moves
        // off again still counts.
        putBack = putBack || atDesk();
    }
    EXPECT_TRUE(putBack);
    agent->setState("Idle");
    seconds(0.25);
    EXPECT_TRUE(atDesk());
    EXPECT_FALSE(nav->enabled());
}

TEST_F(Walker, APlaceTriggerSendsOnlyASeekingWalkerBack) {
    auto* place = engine.createObject("place")->addComponent<CurrentPTrigger>();
    place->Currpos = Ref<GameObject>(walker);
    struct Step {
        const char* state;
        const char* tag;
        bool back;
    };
    for (const Step& s : {Step{"Seek", "male", true}, Step{"Seek", "Player", false}, Step{"Cheer", "male", false}}) {
        SCOPED_TRACE(std::string(s.state) + " " + s.tag);
        agent->setState(s.state);
        wander();
        // The first row leaves navigation off, so it is switched on again for each row. No frame
        // runs in the loop, which keeps the walker's own keeper from moving it.
        nav->setEnabled(true);
        place->onTriggerEnter(toucher(s.tag));
        EXPECT_EQ(atDesk(), s.back);
        EXPECT_EQ(nav->enabled(), !s.back);
    }
}

TEST_F(CrowdTest, PatrolPointsReachTheAgentWhenThePersonIsCreated) {
    GameObject* points = engine.createObject("patrol");
    for (int i = 0; i < 3; ++i) engine.createObject("p", points)->transform().setPosition(Vec3(i, 0, 2 * i));
    GameObject* person = engine.createObject("M_guard");
    // Inactive before its components are added, so that patrolPoints can be set before they wake.
    person->setActive(false);
    auto* agent = person->addComponent<AiAgent>();
    person->addComponent<SetPatrolPoints>()->patrolPoints = Ref<GameObject>(points);
    EXPECT_TRUE(agent->patrolState()->points().empty());
    // Activation alone must hand over the points, as no frame is run. They keep the children's
    // order, so index 2 is the third child at (2, 0, 4).
    person->setActive(true);
    ASSERT_EQ(agent->patrolState()->points().size(), 3u);
    EXPECT_EQ(agent->patrolState()->points()[2], Vec3(2, 0, 4));
}

}  // namespace
}  // namespace pbtest
