// The shipped first house: what its quests need is there, with spares, spread over its rooms,
// within a jump's reach, under the names and tags the pet's contacts match.
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "level/kockaskript.h"
#include "level/props/Destructible.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>

using namespace pb;

namespace {

// Looks at the object's own components only, so a trigger on a child does not count. The cast
// gives null for a component that is not a collider, and a solid collider is passed over.
bool hasTrigger(const GameObject& g) {
    for (auto& c : g.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->isTrigger) return true;
    return false;
}

bool anyPrefix(const GameObject& g, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes)
        if (g.name().starts_with(p)) return true;
    return false;
}

// Null when the object has no Destructible, so callers test the result before reading its flags.
const Destructible* breakable(const GameObject& g) { return g.getComponent<Destructible>(); }

struct QuestCase {
    const char* name;
    int maximum;  // the quest's maximum, or a count the house must exceed

    std::function<bool(const GameObject&)> counts;
};

// Each test gets its own engine with the house freshly loaded. GetParam() is valid only in the
// TEST_P below; a TEST_F on this fixture has no parameter to read.
class Dum1Test : public ::testing::TestWithParam<QuestCase> {
protected:
    void SetUp() override {
        EngineConfig config;
        config.dataDir = PAWBROOK_DATA;
        engine = std::make_unique<Engine>(config);
        engine->prefs().setInt("single", 1);
        // A fatal failure in SetUp skips the test body, so the tests can use the loaded scene
        // without checking it again.
        ASSERT_TRUE(engine->scenes().loadCatalogue());
        ASSERT_TRUE(engine->scenes().loadSceneNow("dum1"));
    }
    // The room an object stands in: its root.
    static std::string room(GameObject* g) {
        while (g->parent()) g = g->parent();
        // Rooms are told apart by name alone: two roots with the same name count as one, and a
        // matching object with no parent counts as a room of its own.
        return g->name();
    }
    // Declared before the engine so that it is destroyed after it and still exists while the
    // engine shuts down.
    pbtest::QuietLog quiet;
    std::unique_ptr<Engine> engine;
};

TEST_P(Dum1Test, EveryQuestHasASpareAndSpansRooms) {
    const QuestCase& q = GetParam();
    int n = 0;
    std::set<std::string> rooms;
    for (GameObject* g : engine->allObjects()) {
        if (!q.counts(*g)) continue;
        ++n;
        rooms.insert(room(g));
        EXPECT_LE(g->transform().position().y, 1.3f) << g->path() << ": out of a full jump's reach";
    }
    // Strictly greater: a maximum of 3 needs at least 4 matching objects.
    EXPECT_GT(n, q.maximum) << "at least one spare";
    EXPECT_GE(rooms.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Quests, Dum1Test,
    ::testing::Values(
        QuestCase{"Carpets", 3, [](const GameObject& g) { return hasTrigger(g) && g.name().starts_with("carpet"); }},
        QuestCase{"Mice", 3, [](const GameObject& g) { return hasTrigger(g) && g.name().starts_with("GIANT"); }},
        QuestCase{"Vases", 6, [](const GameObject& g) { return breakable(g) && breakable(g)->Vaza; }},
        QuestCase{"Food", 7,
                  [](const GameObject& g) {
                      const Destructible* d = breakable(g);
                      // The null test must come before the flags. A breakable object also tagged
                      // "meal" still counts once.
                      return g.compareTag("meal") || (d && !d->Vaza && !d->trpaslik);
                  }},
        QuestCase{"Armchairs", 4,
                  [](const GameObject& g) {
                      return hasTrigger(g) && anyPrefix(g, {"arm", "couch", "chair"});
                  }},
        QuestCase{"LooseObjects", 5, [](const GameObject& g) { return g.compareTag("ObjectZem"); }},
        QuestCase{"Floors", 4, [](const GameObject& g) { return g.compareTag("podlaha") && !hasTrigger(g); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dum1Test, TheHouseHasItsToysAPersonAndThePet) {
    EXPECT_NE(engine->find("Pisk1"), nullptr);
    EXPECT_NE(engine->find("Pisk2"), nullptr);
    bool person = false;
    // Both conditions must hold on the same object; one match anywhere keeps the flag true.
    for (GameObject* g : engine->allObjects()) person |= g->name().starts_with("M_") && hasTrigger(*g);
    EXPECT_TRUE(person);
    GameObject* pet = engine->findWithTag("Player");
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(pet, nullptr);
    ASSERT_NE(pet->getComponent<kockaskript>(), nullptr);
    EXPECT_FLOAT_EQ(pet->getComponent<kockaskript>()->gravity, 45) << "the house's tuned gravity";
    for (const char* name : {"living room", "kitchen", "bedroom", "bathroom", "hall"})
        EXPECT_NE(engine->find(name), nullptr) << name;
}

}  // namespace
