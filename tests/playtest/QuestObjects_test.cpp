// What the bot takes for a quest's objects: the object that the pet's contact rules and the
// props would count, until it has been counted (hidden, renamed, untagged, broken) or its quest
// is done.
#include "level/PetFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "level/props/Destructible.h"
#include "level/props/Spadnutinazem.h"
#include "level/props/horeni2.h"
#include "level/props/micTrigger.h"
#include "level/props/padajiciCedule.h"
#include "level/props/voda.h"
#include "playtest/QuestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pbtest {

namespace {

using pb::kockaskript;
using pb::playtest::Approach;
using pb::playtest::openQuestObjects;
using pb::playtest::QuestObject;
using Quest = kockaskript::Quest;

// The tests here place objects in the engine themselves and ask the playtest code about them. No
// test runs another frame, so an object changes state only when the test sets it.
class QuestObjectsTest : public PetTest {
protected:
    // The pet has to exist first, because found() and stillCounts() both dereference it.
    void SetUp() override {
        makePet("dum1");
        frames(1);
    }
    // Makes a box that is either a trigger or a solid body. By default all of them sit on the same
    // spot, which does no harm because the tests look objects up by name.
    pb::GameObject* volume(const std::string& name, const std::string& tag, bool trigger,
                           pb::Vec3 at = pb::Vec3(1, 0, 1)) {
        pb::GameObject* obj = engine->createObject(name);
        obj->setTag(tag);
        obj->transform().setPosition(at);
        auto* box = obj->addComponent<pb::BoxCollider>();
        box->isTrigger = trigger;
        box->size = pb::Vec3(0.4f);
        return obj;
    }
    // A breakable is a solid untagged box with a Rigidbody and a Destructible. The vase flag is
    // passed on to Vaza: the table below expects Vases for a breakable with it and Food for the
    // cake without it, both by Knock.
    pb::Destructible* breakable(const std::string& name, bool vase) {
        pb::GameObject* obj = volume(name, "Untagged", false);
        obj->addComponent<pb::Rigidbody>();
        auto* d = obj->addComponent<pb::Destructible>();
        d->Vaza = vase;
        return d;
    }
    // The quest and approach the bot finds for the object, if any.
    const QuestObject* found(const std::string& name) {
        // The list is rebuilt on every call, so a pointer from an earlier found() must not be used
        // after the next one.
        objects_ = openQuestObjects(*engine, *pet);
        auto it = std::find_if(objects_.begin(), objects_.end(),
                               [&](const QuestObject& q) { return q.object && q.object->name() == name; });
        // Gives the first entry with that name, and the pointer leads into objects_.
        return it == objects_.end() ? nullptr : &*it;
    }
    // Kept as a member so that the pointer found() returns still has its vector behind it after
    // the call.
    std::vector<QuestObject> objects_;
};

// The carpet, the armchair and the mouse have the tag "Untagged", so their names have to mark
// them, while the bowl also carries the tag "meal".
TEST_F(QuestObjectsTest, FindsEachHouseQuestsObjectsWithTheWayToCountThem) {
    volume("carpet hall", "Untagged", true);
    volume("armchair bedroom", "Untagged", true);
    volume("GIANT mouse hall", "Untagged", true);
    volume("food bowl", "meal", true);
    breakable("vase shelf", true);
    breakable("cake", false);
    // The bowl and the cake belong to the same quest but are reached differently, Touch and Knock,
    // so the approach has to be checked beside the quest.
    const struct {
        const char* name;
        Quest quest;
        Approach how;
    } cases[] = {
        {"carpet hall", Quest::Carpets, Approach::Scratch}, {"armchair bedroom", Quest::Armchairs, Approach::Scratch},
        {"GIANT mouse hall", Quest::Mice, Approach::Touch}, {"food bowl", Quest::Food, Approach::Touch},
        {"vase shelf", Quest::Vases, Approach::Knock},      {"cake", Quest::Food, Approach::Knock},
    };
    for (const auto& c : cases) {
        const QuestObject* q = found(c.name);
        // This has to be an ASSERT, since the lines below dereference q.
        ASSERT_NE(q, nullptr) << c.name;
        EXPECT_EQ(q->quest, c.quest) << c.name;
        EXPECT_EQ(q->how, c.how) << c.name;
        EXPECT_TRUE(pb::playtest::stillCounts(*q, *pet)) << c.name;
    }
}

// These are near misses of what the test above accepts: a fitting name on a solid box, a printer's
// name in a house, a bowl without "meal". They guard against matching on too little.
TEST_F(QuestObjectsTest, WhatTheLevelDoesNotCountIsLeftAlone) {
    volume("carpet solid", "Untagged", false);   // a carpet's name on a body: the pet meets no trigger
    volume("PREF_office_printer_02", "", true);  // an office printer in a house: not on its board
    volume("food bowl", "Untagged", true);       // a bowl without its tag
    volume("arm rest L", "Untagged", false);     // an armchair's solid part
    for (const char* name : {"carpet solid", "PREF_office_printer_02", "food bowl", "arm rest L"})
        EXPECT_EQ(found(name), nullptr) << name;
}

// Each object is marked as counted by hand, in the way its own rule would leave it, and must then
// fail both stillCounts() on an old entry and a fresh search.
TEST_F(QuestObjectsTest, ACountedObjectNoLongerCounts) {
    pb::GameObject* carpet = volume("carpet hall", "Untagged", true);
    pb::GameObject* mouse = volume("GIANT mouse hall", "Untagged", true);
    pb::GameObject* bowl = volume("food bowl", "meal", true);
    pb::Destructible* vase = breakable("vase shelf", true);
    // The plate can be counted in two ways, as a meal through its trigger and as a breakable
    // through its body. The test therefore has to close both, by the tag and by ukol, before it
    // may drop out.
    pb::GameObject* plate = volume("food plate", "meal", true);
    auto* dish = plate->addComponent<pb::Destructible>();
    plate->addComponent<pb::BoxCollider>();  // its body beside its trigger
    plate->addComponent<pb::Rigidbody>();

    // The plate is eaten through its trigger first, as the pet's checks run.
    ASSERT_NE(found("food plate"), nullptr);
    // found() returns the first match, so this also fixes the order: the entry for touching the
    // plate comes ahead of any for knocking it down.
    EXPECT_EQ(found("food plate")->how, Approach::Touch);

    // A separate copy of the list, taken before the changes, stands for targets the bot chose
    // earlier.
    std::vector<QuestObject> before = openQuestObjects(*engine, *pet);
    carpet->setName("xx");      // scratched
    mouse->setActive(false);    // caught
    bowl->setTag("Untagged");   // eaten
    vase->frac = true;          // broken
    plate->setTag("Untagged");  // eaten, and its breakable marked so that it does not count again
    dish->ukol = true;
    // The entries' objects still exist, since they were renamed, hidden or retagged but not
    // destroyed, so the failure message can read their names.
    for (const QuestObject& q : before) EXPECT_FALSE(pb::playtest::stillCounts(q, *pet)) << q.object->name();
    EXPECT_TRUE(openQuestObjects(*engine, *pet).empty());
}

// Nothing about the carpet itself changes here. It drops out because its quest is done, and the
// mouse shows that other quests are not affected.
TEST_F(QuestObjectsTest, ADoneQuestsObjectsDropOut) {
    volume("carpet hall", "Untagged", true);
    volume("GIANT mouse hall", "Untagged", true);
    pet->koberceDone = true;
    EXPECT_EQ(found("carpet hall"), nullptr);
    EXPECT_NE(found("GIANT mouse hall"), nullptr);
}

// A quarter turn about y swaps the extents in x and z. The size 2.5 by 0.6 by 1.0 has the halves
// 1.25, 0.3 and 0.5, so in world axes half.x becomes 0.5 and half.z 1.25. The height stays, and
// with the centre at y 0 the bottom lies at -0.3.
TEST_F(QuestObjectsTest, ATurnedVolumeIsMeasuredInWorldAxes) {
    pb::GameObject* couch = volume("couch", "Untagged", true, pb::Vec3(2, 0, 3));
    // The x and z sizes must differ, or a volume measured without the turn would pass as well.
    couch->getComponent<pb::BoxCollider>()->size = pb::Vec3(2.5f, 0.6f, 1.0f);
    couch->transform().setEulerAngles(pb::Vec3(0, 90, 0));
    const pb::playtest::Volume v = pb::playtest::volumeOf(*couch->getComponent<pb::BoxCollider>());
    EXPECT_NEAR(v.half.x, 0.5f, 1e-4f);
    EXPECT_NEAR(v.half.z, 1.25f, 1e-4f);
    EXPECT_NEAR(v.bottom(), -0.3f, 1e-4f);
}

// The objects of the garden, the market and the offices, each level's pet on its own board.
class LevelQuestObjectsTest : public PetTest {
protected:
    // Each test calls this first with its own level, because named() needs the pet and the tests
    // expect different quests on different levels.
    void load(const std::string& level) {
        makePet(level);
        frames(1);
    }
    // A box with a Rigidbody and no trigger, something that can be knocked over or pushed. The
    // parent matters for signs, which are matched with a catcher beside them.
    pb::GameObject* solid(const std::string& name, const std::string& tag, pb::Vec3 at,
                          pb::GameObject* parent = nullptr) {
        pb::GameObject* obj = engine->createObject(name, parent);
        obj->setTag(tag);
        obj->transform().setPosition(at);
        obj->addComponent<pb::BoxCollider>()->size = pb::Vec3(0.3f);
        obj->addComponent<pb::Rigidbody>();
        return obj;
    }
    // A bare trigger box. The component the caller adds to it, such as micTrigger, voda or
    // horeni2, gives it its role.
    pb::GameObject* catcher(const std::string& name, pb::Vec3 at) {
        pb::GameObject* obj = engine->createObject(name);
        obj->transform().setPosition(at);
        auto* box = obj->addComponent<pb::BoxCollider>();
        box->isTrigger = true;
        box->size = pb::Vec3(1.6f, 0.8f, 1.4f);
        return obj;
    }
    // Returns every entry with the name, unlike found() above, since one object can serve two
    // quests. The entries are copies and stay usable after later searches.
    std::vector<QuestObject> named(const std::string& name) {
        std::vector<QuestObject> out;
        for (const QuestObject& q : openQuestObjects(*engine, *pet))
            if (q.object && q.object->name() == name) out.push_back(q);
        return out;
    }
};

TEST_F(LevelQuestObjectsTest, TheOfficesMonitorsByNameAndTheStoreroomFire) {
    load("kancelare");
    pb::GameObject* monitor = solid("mesh_office_monitor desk", "Untagged", pb::Vec3(2, 0.8f, 2));
    monitor->addComponent<pb::Spadnutinazem>()->tv = true;  // a television's model still counts here
    // It has the same component and the same tv flag as the monitor but another name, so the name
    // must be what decides.
    solid("tv lounge", "Untagged", pb::Vec3(4, 0.8f, 2))->addComponent<pb::Spadnutinazem>()->tv = true;
    pb::GameObject* fire = catcher("cartons", pb::Vec3(6, 0.6f, 2));
    auto* burn = fire->addComponent<pb::horeni2>();

    ASSERT_EQ(named("mesh_office_monitor desk").size(), 1u);
    EXPECT_EQ(named("mesh_office_monitor desk")[0].quest, Quest::Monitors);
    EXPECT_EQ(named("mesh_office_monitor desk")[0].how, Approach::Knock);
    EXPECT_TRUE(named("tv lounge").empty());
    ASSERT_EQ(named("cartons").size(), 1u);
    EXPECT_EQ(named("cartons")[0].quest, Quest::Warehouse);
    EXPECT_EQ(named("cartons")[0].how, Approach::Touch);

    // The copy is taken while the fire is still listed, so that counted() can be asked about it
    // after it has left the list.
    const QuestObject was = named("cartons")[0];
    monitor->getComponent<pb::Spadnutinazem>()->done = true;
    burn->done = true;
    EXPECT_TRUE(named("mesh_office_monitor desk").empty());
    EXPECT_TRUE(named("cartons").empty());
    EXPECT_TRUE(pb::playtest::counted(was, *pet));
}

TEST_F(LevelQuestObjectsTest, TheMarketsPolesAreRunIntoAndItsSignsPushedIntoTheirCatchers) {
    load("market");
    solid("pole aisle", "tyce", pb::Vec3(2, 1, 2));
    // The sign and its catcher are children of this stand, and that shared parent is what links
    // them. The loose sign has the same tag, but its parent holds no catcher.
    pb::GameObject* stand = engine->createObject("billboard");
    pb::GameObject* sign = solid("sign", "cedule", pb::Vec3(4, 0.8f, 2), stand);
    engine->createObject("sign catcher", stand)->addComponent<pb::padajiciCedule>();
    pb::GameObject* loose = engine->createObject("loose billboard");
    solid("loose sign", "cedule", pb::Vec3(6, 0.8f, 2), loose);  // no catcher beside it: nothing counts it

    const struct {
        const char* name;
        Quest quest;
    } cases[] = {{"pole aisle", Quest::Poles}, {"sign", Quest::Billboards}};
    for (const auto& c : cases) {
        const std::vector<QuestObject> q = named(c.name);
        ASSERT_EQ(q.size(), 1u) << c.name;
        EXPECT_EQ(q[0].quest, c.quest) << c.name;
        EXPECT_EQ(q[0].how, Approach::Touch) << c.name;
    }
    EXPECT_TRUE(named("loose sign").empty());
    sign->setTag("Untagged");  // caught
    EXPECT_TRUE(named("sign").empty());
}

// The ball lies at the origin, with slide catchers about 3 and 8 units away and the pool about 5.
// The slide entry must aim at the one 3 away, and the pool entry at the pool although a slide is
// nearer.
TEST_F(LevelQuestObjectsTest, AGardenBallServesBothBallQuestsTowardsTheNearestCatcherOfEach) {
    load("dum1MPZahrada");
    pb::GameObject* ball = engine->createObject("ball");
    ball->setTag("Ball");
    ball->transform().setPosition(pb::Vec3(0, 0.15f, 0));
    // With its centre at y 0.15 and a radius of 0.15, the ball just touches y 0.
    ball->addComponent<pb::SphereCollider>()->radius = 0.15f;
    ball->addComponent<pb::Rigidbody>();
    pb::GameObject* nearSlide = catcher("near slide foot", pb::Vec3(3, 0.4f, 0));
    nearSlide->addComponent<pb::micTrigger>();
    catcher("far slide foot", pb::Vec3(-8, 0.4f, 0))->addComponent<pb::micTrigger>();
    pb::GameObject* pool = catcher("pool water", pb::Vec3(0, 0.12f, -5));
    pool->addComponent<pb::voda>();

    const std::vector<QuestObject> q = named("ball");
    ASSERT_EQ(q.size(), 2u);
    for (const QuestObject& one : q) {
        EXPECT_EQ(one.how, Approach::Push);
        ASSERT_TRUE(one.goal);
        // Any quest other than BallSlides must aim at the pool. As the two quests must also
        // differ, there is one entry for each.
        EXPECT_EQ(one.goal->gameObject(), one.quest == Quest::BallSlides ? nearSlide : pool);
    }
    EXPECT_NE(q[0].quest, q[1].quest);
    ball->setTag("Untagged");  // caught
    EXPECT_TRUE(named("ball").empty());
}

}  // namespace

}  // namespace pbtest
