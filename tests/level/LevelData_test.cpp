// Every level described in data/levels/ as its scene loads: each quest the board counts has its
// maximum (read from the loaded pet) and a spare, spread over three rooms, within the jump the
// level's gravity gives; the jump rises as high as the description says it was tuned for; the
// toys, a person, the pet and, on the online maps, the spawn and food points are there.
#include "HouseEngine.h"
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "level/kockaskript.h"
#include "level/props/Destructible.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace pb;

namespace {

namespace fs = std::filesystem;

// Looks at every component rather than the first collider, because an object may carry a solid
// collider beside its trigger.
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

// Null when the object has no Destructible, so the quest predicates test the result before they
// read its flags.
const Destructible* breakable(const GameObject& g) { return g.getComponent<Destructible>(); }

// The board's rows of a house, matched the way the pet's contacts match them.
struct Quest {
    const char* name;
    // Takes the loaded pet, so the count is compared with the value that level's own component
    // holds and not with a number repeated here.
    std::function<int(const kockaskript&)> maximum;
    std::function<bool(const GameObject&)> counts;
};

const std::vector<Quest>& houseQuests() {
    static const std::vector<Quest> quests = {
        {"carpets", [](const kockaskript& k) { return k.koberceMax; },
         [](const GameObject& g) { return hasTrigger(g) && g.name().starts_with("carpet"); }},
        {"mice", [](const kockaskript& k) { return k.mysiMax; },
         [](const GameObject& g) { return hasTrigger(g) && g.name().starts_with("GIANT"); }},
        {"vases", [](const kockaskript& k) { return k.maxVases; },
         [](const GameObject& g) { return breakable(g) && breakable(g)->Vaza; }},
        {"food", [](const kockaskript& k) { return k.foodMax; },
         [](const GameObject& g) {
             // A meal tag is enough by itself; otherwise the object must be breakable with both
             // the Vaza and trpaslik flags clear, so a breakable with neither flag counts as food.
             const Destructible* d = breakable(g);
             return g.compareTag("meal") || (d && !d->Vaza && !d->trpaslik);
         }},
        {"armchairs", [](const kockaskript& k) { return k.armchairMax; },
         [](const GameObject& g) {
             // The match is on the start of the name, so the short prefix "arm" also takes in a
             // name such as "armoire".
             return hasTrigger(g) && anyPrefix(g, {"arm", "couch", "chair"});
         }},
    };
    return quests;
}

struct Description {
    std::string scene;
    std::string kind;
    double gravity = 0, tap = 0, full = 0, storey = 2.8;
    size_t spawnPoints = 0, foodPoints = 0;
};

// Turns each TOML file of the levels folder into one test parameter. A missing number becomes 0
// and a missing list leaves its count at 0, so gaps show up as failed expectations in the tests
// and not here.
std::vector<Description> descriptions() {
    std::vector<Description> out;
    for (const auto& entry : fs::directory_iterator(fs::path(PAWBROOK_DATA) / "levels")) {
        if (entry.path().extension() != ".toml") continue;
        toml::table t = toml::parse_file(entry.path().string());
        Description d;
        // The file's stem doubles as the scene to load: dum1.toml gives "dum1".
        d.scene = entry.path().stem().string();
        d.kind = t["kind"].value_or(std::string());
        d.gravity = t["gravity"]["value"].value_or(0.0);
        d.tap = t["gravity"]["tap"].value_or(0.0);
        d.full = t["gravity"]["full"].value_or(0.0);
        // The distance from one floor to the next is the plan's height plus 0.2; without a height
        // in the file it is 2.6 + 0.2 = 2.8.
        d.storey = t["plan"]["height"].value_or(2.6) + 0.2;
        if (auto* a = t["spawn_points"].as_array()) d.spawnPoints = a->size();
        if (auto* a = t["food_points"].as_array()) d.foodPoints = a->size();
        out.push_back(d);
    }
    // A directory iterator promises no order, so sorting by scene keeps the sequence of parameters
    // the same from run to run.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.scene < b.scene; });
    return out;
}

class LevelDataTest : public ::testing::TestWithParam<Description> {
protected:
    void SetUp() override {
        engine = pbtest::singlePlayLevel(GetParam().scene);
        ASSERT_NE(engine, nullptr);
        GameObject* body = engine->findWithTag("Player");
        ASSERT_NE(body, nullptr);
        pet = body->getComponent<kockaskript>();
        ASSERT_NE(pet, nullptr);
        // Heights are read from this carrier and not from the tagged body, since it is the object
        // that the jump moves.
        carrier = pet->kocka.get();
        ASSERT_NE(carrier, nullptr);
    }
    // The room an object stands in: its root.
    static std::string room(GameObject* g) {
        while (g->parent()) g = g->parent();
        return g->name();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0 / 60);
    }
    // How far the pet rises above where it stood, from a tap of the button or a full charge.
    float jump(bool full) {
        // A second and a half for the pet to come to rest; a floor height read in mid-fall would
        // falsify the rise.
        frames(90);
        const float floor = carrier->transform().position().y;
        if (full) {
            engine->module<Input>().feed().key(Key::Space, true);
            // Holds the key until the pet raises skokk, for at most 120 frames (two seconds), so a
            // charge that never completes cannot hang the test.
            for (int i = 0; i < 120 && !pet->skokk; ++i) frames(1);
            engine->module<Input>().feed().key(Key::Space, false);
        } else {
            EXPECT_TRUE(pet->call("skok"));
        }
        EXPECT_TRUE(pet->skokkk) << "the jump did not start";
        float top = floor;
        // The first five frames run whatever the flags say, so a flag that is late to rise does
        // not end the measurement at once. After that either flag keeps it going, up to 600 frames
        // or ten seconds.
        for (int i = 0; i < 600 && (pet->skokk || pet->skokkk || i < 5); ++i) {
            frames(1);
            top = std::max(top, carrier->transform().position().y);
        }
        return top - floor;
    }

    pbtest::QuietLog quiet;
    std::unique_ptr<Engine> engine;
    kockaskript* pet = nullptr;
    GameObject* carrier = nullptr;
};

TEST_P(LevelDataTest, TheLevelsGravityIsTheDescriptionsAndItsJumpsRiseAsTuned) {
    const Description& d = GetParam();
    EXPECT_FLOAT_EQ(pet->gravity, static_cast<float>(d.gravity));
    ASSERT_GT(d.tap, 0);
    // The tolerance is relative: a tap tuned for 1.2 may measure between 1.14 and 1.26.
    EXPECT_NEAR(jump(false), d.tap, d.tap * 0.05) << "a tap";
    ASSERT_GT(d.full, d.tap);
    EXPECT_NEAR(jump(true), d.full, d.full * 0.05) << "a full charge";
}

TEST_P(LevelDataTest, EveryQuestHasItsMaximumAndASpareOverThreeRoomsWithinAJump) {
    const Description& d = GetParam();
    if (d.kind != "house") GTEST_SKIP() << "the board of a " << d.kind << " counts other things";
    for (const Quest& q : houseQuests()) {
        SCOPED_TRACE(q.name);
        int n = 0;
        // Rooms are told apart by the name of their root object, so two roots with the same name
        // count as one room.
        std::set<std::string> rooms;
        for (GameObject* g : engine->allObjects()) {
            if (!q.counts(*g)) continue;
            ++n;
            rooms.insert(room(g));
            // Standing on something the pet lands on: its base below a full jump, with the pet's
            // clearance of about a third of its height.
            const double y = g->transform().position().y;
            // Height above the floor of the object's own storey. With a storey of 2.8, y = 3.1
            // gives floor(1.107 + 0.05) = 1 and 0.3 above it. The 0.05 lets an object slightly
            // under a floor belong to that floor: y = 2.75 gives storey 1 and -0.05, not 2.75
            // above the ground.
            const double above = y - d.storey * std::floor(y / d.storey + 0.05);
            EXPECT_LE(above, d.full - 0.15) << g->path() << ": out of a full jump's reach";
        }
        // Strictly greater: a maximum of 10 needs at least 11 objects.
        EXPECT_GT(n, q.maximum(*pet)) << "at least one spare";
        EXPECT_GE(rooms.size(), 3u);
    }
}

TEST_P(LevelDataTest, TheHouseHasItsToysAPersonFloorsAndLooseThings) {
    const Description& d = GetParam();
    if (d.kind != "house") GTEST_SKIP();
    EXPECT_NE(engine->find("Pisk1"), nullptr);
    EXPECT_NE(engine->find("Pisk2"), nullptr);
    int people = 0, loose = 0, floors = 0;
    for (GameObject* g : engine->allObjects()) {
        // Each condition adds 0 or 1, so one pass over the objects fills all three counts.
        people += g->name().starts_with("M_") && hasTrigger(*g);
        loose += g->compareTag("ObjectZem");
        floors += g->compareTag("podlaha") && !hasTrigger(*g);
    }
    EXPECT_GE(people, 1);
    EXPECT_GE(loose, 5);
    EXPECT_GE(floors, 5);
}

TEST_P(LevelDataTest, AnOnlineMapHasItsSpawnAndFoodPoints) {
    const Description& d = GetParam();
    // Accepts dum1 to dum7 only. The length is tested first, which makes reading the fourth
    // character valid and keeps out a longer name such as dum10.
    const bool online = d.scene.size() == 4 && d.scene.starts_with("dum") && d.scene[3] >= '1' && d.scene[3] <= '7';
    if (!online) GTEST_SKIP();
    EXPECT_GE(d.spawnPoints, 5u);
    EXPECT_GE(d.foodPoints, 8u);
    // The points are looked up by name and numbered from 1, so a gap in the numbering fails even
    // when the total is right.
    for (size_t k = 1; k <= d.spawnPoints; ++k) EXPECT_NE(engine->find("SpawnPoint" + std::to_string(k)), nullptr) << k;
    for (size_t k = 1; k <= d.foodPoints; ++k) EXPECT_NE(engine->find("FoodPoint" + std::to_string(k)), nullptr) << k;
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, so any other
// character of the scene becomes an underscore. The cast keeps isalnum defined for negative char
// values.
INSTANTIATE_TEST_SUITE_P(Levels, LevelDataTest, ::testing::ValuesIn(descriptions()), [](const auto& info) {
    std::string name;
    for (char c : info.param.scene) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace
