/*
 * Loads scene and prefab text, builds it in an engine and checks both the objects that come out
 * and the wording of the errors. The work has two stages: parsing turns JSON into a description
 * and reports faults of form, names and types, and building creates the objects and resolves
 * references, which is where a reference to nothing fails. Prefab files are written to a temporary
 * directory once for the whole suite, while each test gets its own engine and library. Building
 * calls sit between beginBuild and either finishBuild or abandonBuild.
 */
#include "engine/scene/SceneFile.h"
#include "QuietLog.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/PrefabLibrary.h"
#include "engine/scene/SceneBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

using namespace pb;
namespace fs = std::filesystem;

// ---- component types the files below use ---------------------------------------------------------

enum class SfTestMode { Walk, Run };
// The strings are what a scene file writes for the mode. Their order shows in messages too: a bad
// mode is answered with "expected one of Walk, Run".
PB_ENUM(SfTestMode, {{"Walk", SfTestMode::Walk}, {"Run", SfTestMode::Run}});

// The component that typed references look for: hand, anyHand and grips in SfTestMover hold a Ref
// to this type, so a path to an object without one must fail.
class SfTestGrip : public Component {
    PB_COMPONENT(SfTestGrip)
public:
    float force = 1;
    static void reflect(TypeBuilder<SfTestGrip>& t) { t.field("force", &SfTestGrip::force); }
};
PB_REGISTER(SfTestGrip);

// Adds nothing but a different type, so that lookups by the base type can be tested. A
// Ref<SfTestGrip> accepts it and an override for SfTestGrip.force reaches it, but a plain
// SfTestGrip does not pass for it.
class SfTestStrongGrip : public SfTestGrip {
    PB_COMPONENT(SfTestStrongGrip)
public:
    static void reflect(TypeBuilder<SfTestStrongGrip>& t) { t.base<SfTestGrip>(); }
};
PB_REGISTER(SfTestStrongGrip);

// Having two object references lets the beacon prefab test one path into itself and one out to the
// scene in a single build.
class SfTestHinge : public Component {
    PB_COMPONENT(SfTestHinge)
public:
    float angle = 0;
    Ref<GameObject> target;
    Ref<GameObject> other;
    static void reflect(TypeBuilder<SfTestHinge>& t) {
        t.field("angle", &SfTestHinge::angle).field("target", &SfTestHinge::target).field("other", &SfTestHinge::other);
    }
};
PB_REGISTER(SfTestHinge);

// area has no body, so the type is registered by name but can't be created. That gives the "is
// abstract and cannot be added" error a case of its own, apart from an unknown type name.
class SfTestShape : public Component {
    PB_COMPONENT(SfTestShape)
public:
    virtual float area() const = 0;
};
PB_REGISTER(SfTestShape);

// Gathers the kinds of value the tests write in JSON, single and in arrays, so a row in the error
// table needs just a field name and a bad value.
class SfTestMover : public Component {
    PB_COMPONENT(SfTestMover)
public:
    bool flag = false;
    int32_t count = 0;
    float speed = 0;
    std::string label;
    Vec2 v2{0};
    Vec3 v3{0};
    Color tint;
    SfTestMode mode = SfTestMode::Walk;
    Ref<GameObject> target;
    Ref<GameObject> spot;
    // Same type as anyHand below, but the good scene writes this one with ":SfTestGrip" and the
    // other without it; both must find the same component.
    Ref<SfTestGrip> hand;
    Ref<SfTestGrip> anyHand;
    std::vector<Ref<GameObject>> items;
    std::vector<Ref<SfTestGrip>> grips;
    std::vector<float> weights;
    std::vector<SfTestMode> modes;
    std::vector<Color> colours;
    // Belongs to the class, not to an object, so a scene that sets it changes it for every
    // SfTestMover, and the value outlives the engine of the test that set it.
    static int32_t population;

    // The strings here are the keys a scene file uses and the names that errors print after
    // SfTestMover. They are written by hand, so renaming a member does not change the file format.
    static void reflect(TypeBuilder<SfTestMover>& t) {
        t.field("flag", &SfTestMover::flag)
            .field("count", &SfTestMover::count)
            .field("speed", &SfTestMover::speed)
            .field("label", &SfTestMover::label)
            .field("v2", &SfTestMover::v2)
            .field("v3", &SfTestMover::v3)
            .field("tint", &SfTestMover::tint)
            .field("mode", &SfTestMover::mode)
            .field("target", &SfTestMover::target)
            .field("spot", &SfTestMover::spot)
            .field("hand", &SfTestMover::hand)
            .field("anyHand", &SfTestMover::anyHand)
            .field("items", &SfTestMover::items)
            .field("grips", &SfTestMover::grips)
            .field("weights", &SfTestMover::weights)
            .field("modes", &SfTestMover::modes)
            .field("colours", &SfTestMover::colours)
            .staticField("population", &SfTestMover::population);
    }
};
int32_t SfTestMover::population = 0;
PB_REGISTER(SfTestMover);

namespace {

// ---- prefab files ---------------------------------------------------------------------------------

std::string chainPrefab(int level) {
    // Each level holds ten instances of the level below: the sixth would be over a million objects.
    std::string out = R"({"name": "P)" + std::to_string(level) + R"(", "children": [)";
    // Object counts grow as 1, 11, 111, 1111, 11111 and 111111, so p4 still fits under the limit
    // of 100000 and p5 is already past it; p6 would give 1111111. The files themselves stay tiny,
    // which means the limit has to be checked on the expanded count.
    for (int i = 0; i < 10; ++i) {
        if (i) out += ", ";
        out += R"({"prefab": "p)" + std::to_string(level - 1) + R"(", "name": "c)" + std::to_string(i) + R"("})";
    }
    return out + "]}";
}

// Maps a prefab's name to the text of its file; the fixture adds .json. Some entries are bad on
// purpose and matter only to a scene that asks for them, because a prefab is read on request.
std::map<std::string, std::string> prefabFiles() {
    // The crate prefab has a root with Lid, Knob inside Lid, and Spare: four objects in three
    // levels. Knob carries the derived grip, and Spare is an instance of knob, so one file covers
    // inheritance and a prefab within a prefab.
    std::map<std::string, std::string> files = {
        {"crate", R"({ "name": "Crate", "transform": { "scale": [2, 2, 2] },
            "components": [ { "type": "SfTestHinge", "angle": 10, "target": "@/Player" } ],
            "children": [
              { "name": "Lid", "components": [ { "type": "SfTestHinge", "angle": 5, "target": "@./.." } ],
                "children": [ { "name": "Knob", "components": [ { "type": "SfTestStrongGrip" } ] } ] },
              { "prefab": "knob", "name": "Spare" } ] })"},
        {"knob", R"({ "name": "Knob", "tag": "Knob", "components": [ { "type": "SfTestGrip", "force": 7 } ] })"},
        {"beacon", R"({ "name": "Beacon",
            "components": [ { "type": "SfTestHinge", "target": "@/Beacon/Light", "other": "@/Goal" } ],
            "children": [ { "name": "Light" } ] })"},
        {"broken", R"({ "name": "Broken", "children": [ { "name": "Inner",
            "components": [ { "type": "SfTestHinge", "angl": 3 } ] } ] })"},
        {"garbled", "{ \"name\": \"Garbled\",\n  \"tag\" \"x\" }"},
        {"wrapper", R"({ "name": "Wrapper", "prefab": "knob" })"},
        {"selfie", R"({ "name": "Selfie", "children": [ { "prefab": "selfie" } ] })"},
        {"loopa", R"({ "name": "A", "children": [ { "prefab": "loopb" } ] })"},
        {"loopb", R"({ "name": "B", "children": [ { "prefab": "loopa" } ] })"},
        {"lost", R"({ "name": "Lost", "components": [ { "type": "SfTestHinge", "target": "@/Nowhere" } ] })"},
        {"p0", R"({"name": "P0"})"},
    };
    for (int level = 1; level <= 6; ++level) files["p" + std::to_string(level)] = chainPrefab(level);
    return files;
}

// ---- a good scene ---------------------------------------------------------------------------------

constexpr std::string_view kGoodScene = R"({ "note": "read by people, ignored by the game", "objects": [
  { "name": "Player", "tag": "Player", "layer": 8,
    "transform": { "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 2, 1] },
    "components": [ { "type": "SfTestMover", "flag": true, "count": -3, "speed": 2.5, "label": "hi",
        "v2": [1, 2], "v3": [4, 5, 6], "tint": "#ff8800", "mode": "Run",
        "target": "@/Goal", "spot": "@/Crate 1:SfTestHinge", "hand": "@./Arm/Hand:SfTestGrip",
        "anyHand": "@./Arm/Hand", "items": ["@/Twin", null, "@./Arm", "@/Keeper"],
        "grips": ["@/Crate 1/Lid/Knob", "@/Crate 1/Spare"], "weights": [0.5, 1, 2e3],
        "modes": ["Walk", "Run"], "colours": ["#00000080", [1, 0, 0], [0, 1, 0, 0.5]], "population": 42 } ],
    "children": [
      { "name": "Arm", "active": false, "children": [
        { "name": "Hand", "components": [ { "type": "SfTestGrip", "force": 3 },
                                          { "type": "SfTestHinge", "target": "@./.." } ] } ] },
      { "name": "Leg", "components": [ { "type": "SfTestHinge", "target": "@../Arm/Hand", "other": "@." } ] } ] },
  { "name": "Goal", "active": false },
  { "name": "Twin", "layer": 1 },
  { "name": "Twin", "layer": 2 },
  { "prefab": "crate", "name": "Crate 1", "layer": 3, "transform": { "position": [2, 0, 0] },
    "overrides": { "SfTestHinge.angle": 30, "Lid:SfTestHinge.angle": 45, "Lid/Knob:SfTestGrip.force": 2 },
    "components": [ { "type": "SfTestGrip", "force": 9 } ],
    "children": [ { "name": "Label", "components": [ { "type": "SfTestHinge", "target": "@../Lid/Knob" } ] } ] }
] })";

// The temporary directory is shared by the whole suite, so a file that a test adds there stays for
// the others unless it is deleted. The library and the engine are ordinary members and start fresh
// in each test.
class SceneFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps two test runs on one machine from writing to, or deleting, the same
        // directory.
        dir() = (fs::temp_directory_path() / ("pb_scenefile_" + std::to_string(::getpid()))).string();
        // A process id can come round again, so what an earlier run may have left is cleared
        // before the files are written.
        fs::remove_all(dir());
        fs::create_directories(dir());
        // The stream is a temporary that closes at the end of the statement, so the text is in the
        // file before the first test reads it.
        for (auto& [name, text] : prefabFiles()) std::ofstream(dir() + "/" + name + ".json") << text;
    }
    static void TearDownTestSuite() { fs::remove_all(dir()); }
    // Holds an empty string until SetUpTestSuite fills it. GoogleTest calls that before it creates
    // the first fixture, which matters because the prefabs member reads dir() as it is
    // constructed.
    static std::string& dir() {
        static std::string d;
        return d;
    }

    pbtest::QuietLog quiet_;

    // The good scene below also refers to a persistent object.
    bool loadGoodScene(std::string& error) {
        // Keeper must exist before the build, as the items list refers to "@/Keeper", which is not
        // in the scene text. It also becomes the first root, so the scene's own roots start at
        // index 1.
        engine.dontDestroyOnLoad(engine.createObject("Keeper"));
        return load(kGoodScene, error);
    }

    // Parses and builds the way a scene switch does; on success the build is finished.
    bool load(std::string_view text, std::string& error) {
        // Parsing comes before beginBuild, so a file that fails here hasn't touched the engine and
        // has nothing to undo.
        auto scene = parseSceneText(text, "bad.json", prefabs, error);
        if (!scene) return false;
        // From here the engine is in a build, and both ways out must close it: abandonBuild after
        // a failure, so that no objects stay behind, or finishBuild after success.
        engine.beginBuild();
        engine.setCurrentSceneHandle(1);
        if (!buildScene(engine, *scene, prefabs, error)) {
            engine.abandonBuild();
            return false;
        }
        engine.finishBuild();
        return true;
    }

    // With a library per test, a prefab parsed in one test isn't already waiting in the next.
    PrefabLibrary prefabs{dir()};
    Engine engine;
};

// Gives null for a null object as well as for a missing component, so the result of a child lookup
// can be passed straight in. A caller that dereferences the result must know that the component is
// there.
template <typename T>
T* comp(GameObject* g) {
    return g ? g->getComponent<T>() : nullptr;
}

// The tolerance absorbs rounding from turning Euler degrees into a rotation, where a yaw of 90
// need not give a forward vector of exactly 1, 0, 0.
void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SceneFileTest, GoodSceneBuildsEveryObjectFieldAndReference) {
    std::string error;
    ASSERT_TRUE(loadGoodScene(error)) << error;
    GameObject* keeper = engine.roots()[0];
    ASSERT_TRUE(keeper->isPersistent());

    GameObject* player = engine.findByPath("/Player");
    ASSERT_NE(player, nullptr);
    GameObject* arm = player->child("Arm");
    GameObject* hand = player->child("Arm/Hand");
    GameObject* leg = player->child("Leg");
    // Stops the test before the pointers are used, since the checks below dereference them without
    // looking.
    ASSERT_TRUE(arm && hand && leg);
    // Leaving out Keeper gives the roots in file order, Player, Goal, Twin, Twin and Crate 1,
    // which the fixed indexes below rely on. The two Twins share a path, so an index is a way to
    // get hold of one in particular.
    std::vector<GameObject*> sceneRoots;
    for (GameObject* r : engine.roots())
        if (!r->isPersistent()) sceneRoots.push_back(r);
    ASSERT_EQ(sceneRoots.size(), 5u);
    GameObject *goal = sceneRoots[1], *twin = sceneRoots[2], *crate = sceneRoots[4];
    EXPECT_EQ(goal->name(), "Goal");
    EXPECT_EQ(crate->name(), "Crate 1");

    // Object properties and the Euler rotation: a yaw of 90 turns forward onto +x.
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(player->layer(), 8);
    EXPECT_EQ(goal->tag(), "Untagged");
    EXPECT_FALSE(goal->activeSelf());
    // Arm is off but Hand is not; Hand counts as inactive in the hierarchy only through its
    // parent. Leg, a sibling of Arm, isn't affected.
    EXPECT_FALSE(arm->activeSelf());
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_FALSE(hand->activeInHierarchy());
    EXPECT_TRUE(leg->activeInHierarchy());
    expectNear(player->transform().localPosition(), Vec3(0, 1, 0));
    expectNear(player->transform().forward(), Vec3(1, 0, 0));
    expectNear(player->transform().localScale(), Vec3(1, 2, 1));
    // Leg has no transform in the file, so it keeps the default scale of 1, and its parent's scale
    // of 1, 2, 1 doesn't leak into the local value.
    expectNear(leg->transform().localScale(), Vec3(1));

    // Every field kind.
    auto* m = comp<SfTestMover>(player);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->flag);
    EXPECT_EQ(m->count, -3);
    EXPECT_FLOAT_EQ(m->speed, 2.5f);
    EXPECT_EQ(m->label, "hi");
    EXPECT_EQ(m->v2, Vec2(1, 2));
    EXPECT_EQ(m->v3, Vec3(4, 5, 6));
    // Hex 88 is 136, so green is 136 / 255, about 0.533. Six digits carry no alpha, which then
    // becomes 1.
    EXPECT_EQ(m->tint, (Color{1, 0x88 / 255.0f, 0, 1}));
    EXPECT_EQ(m->mode, SfTestMode::Run);
    EXPECT_EQ(SfTestMover::population, 42);
    EXPECT_EQ(m->weights, (std::vector<float>{0.5f, 1, 2000}));
    EXPECT_EQ(m->modes, (std::vector<SfTestMode>{SfTestMode::Walk, SfTestMode::Run}));
    // Three ways to write a colour in one list: eight hex digits, where the last pair 80 is alpha
    // 128 / 255; three numbers, which get alpha 1; and four numbers.
    EXPECT_EQ(m->colours, (std::vector<Color>{{0, 0, 0, 128 / 255.0f}, {1, 0, 0, 1}, {0, 1, 0, 0.5f}}));

    // References: to an inactive root, through an inactive parent, with and without ":Type",
    // the first of two roots sharing a name, a persistent object, and into a prefab instance.
    EXPECT_EQ(m->target, goal);
    EXPECT_EQ(m->spot, crate) << "an object field given :Type takes the object";
    EXPECT_EQ(m->hand, comp<SfTestGrip>(hand));
    EXPECT_EQ(m->anyHand, comp<SfTestGrip>(hand));
    ASSERT_EQ(m->items.size(), 4u);
    EXPECT_EQ(m->items[0], twin);
    EXPECT_EQ(twin->layer(), 1);
    // A JSON null makes an empty reference and keeps its place, so the list still has four entries
    // and Arm is at index 2.
    EXPECT_EQ(m->items[1], nullptr);
    EXPECT_EQ(m->items[2], arm);
    EXPECT_EQ(m->items[3], keeper);
    ASSERT_EQ(m->grips.size(), 2u);
    // Knob holds an SfTestStrongGrip, which the Ref<SfTestGrip> accepts. Neither path names a
    // type, so the component is picked by the field's own type.
    EXPECT_EQ(m->grips[0], comp<SfTestGrip>(crate->child("Lid/Knob")));
    EXPECT_EQ(m->grips[1], comp<SfTestGrip>(crate->child("Spare")));

    // Relative references: parent, sibling's child, the holder itself.
    EXPECT_EQ(hand->getComponent<SfTestHinge>()->target, arm);
    // The path starts at Leg: .. goes up to Player, and Arm/Hand goes down from there, through Arm
    // although it is inactive.
    EXPECT_EQ(leg->getComponent<SfTestHinge>()->target, hand);
    EXPECT_EQ(leg->getComponent<SfTestHinge>()->other, leg);

    // The prefab instance: its own name, layer and position; the prefab's scale and tag stay.
    EXPECT_EQ(crate->layer(), 3);
    EXPECT_EQ(crate->tag(), "Untagged");
    // The instance's transform gives only a position. The scale it leaves out comes from the
    // prefab, so 2 survives instead of falling back to 1.
    expectNear(crate->transform().localPosition(), Vec3(2, 0, 0));
    expectNear(crate->transform().localScale(), Vec3(2));
    auto* crateHinge = comp<SfTestHinge>(crate);
    ASSERT_NE(crateHinge, nullptr);
    EXPECT_FLOAT_EQ(crateHinge->angle, 30) << "root override";
    EXPECT_EQ(crateHinge->target, player) << "a prefab's @/ reference into the scene";
    GameObject* lid = crate->child("Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_FLOAT_EQ(comp<SfTestHinge>(lid)->angle, 45);
    EXPECT_EQ(comp<SfTestHinge>(lid)->target, crate) << "relative reference inside the prefab";
    auto* knobGrip = comp<SfTestGrip>(crate->child("Lid/Knob"));
    ASSERT_NE(knobGrip, nullptr);
    // Makes sure the prefab really put the derived type here; otherwise the override below,
    // written for SfTestGrip, would prove nothing about inheritance.
    EXPECT_EQ(knobGrip->typeInfo().name, "SfTestStrongGrip");
    EXPECT_FLOAT_EQ(knobGrip->force, 2) << "an override finds a component derived from the named type";
    GameObject* spare = crate->child("Spare");
    ASSERT_NE(spare, nullptr);
    // Spare is what crate calls this instance, Knob is the name and tag in knob.json. The name is
    // replaced, while the tag and the force of 7 come through.
    EXPECT_EQ(spare->tag(), "Knob") << "nested prefab";
    EXPECT_FLOAT_EQ(comp<SfTestGrip>(spare)->force, 7);
    // The instance's extra component comes after the prefab's, its extra child after the prefab's.
    ASSERT_EQ(crate->components().size(), 2u);
    // The cast is unchecked, so it depends on the order: index 0 is the prefab's hinge and index 1
    // the grip the scene adds.
    EXPECT_FLOAT_EQ(static_cast<SfTestGrip*>(crate->components()[1].get())->force, 9);
    ASSERT_EQ(crate->transform().childCount(), 3);
    // The prefab's Lid and Spare are children 0 and 1, so the scene's Label is 2. Its reference
    // goes up to the crate and down into the prefab's own objects, which works because both sets
    // hang under one parent.
    GameObject* label = &crate->transform().child(2)->gameObject();
    EXPECT_EQ(label->name(), "Label");
    EXPECT_EQ(comp<SfTestHinge>(label)->target, crate->child("Lid/Knob"));
}

TEST_F(SceneFileTest, PrefabBuiltAtRunTimeFindsItselfThenTheScene) {
    std::string error;
    ASSERT_TRUE(loadGoodScene(error)) << error;
    GameObject* player = engine.findByPath("/Player");
    GameObject* goal = engine.roots()[2];
    ASSERT_EQ(goal->name(), "Goal");

    // The caller opens and closes the build around buildPrefab, just as load does around
    // buildScene.
    engine.beginBuild();
    GameObject* beacon = buildPrefab(engine, "beacon", prefabs, player, error);
    ASSERT_NE(beacon, nullptr) << error;
    engine.finishBuild();
    EXPECT_EQ(beacon->parent(), player);
    auto* h = comp<SfTestHinge>(beacon);
    EXPECT_EQ(h->target, beacon->child("Light")) << "@/Beacon is the instance, though it has a parent";
    EXPECT_EQ(h->other, goal) << "then the scene's roots, inactive ones included";

    // Failures leave nothing behind once the caller abandons the build.
    const size_t before = engine.objectCount();
    // The two names fail at different stages: crat has no file to read, while lost parses and then
    // fails on its reference, so its object must not be left behind.
    for (auto [name, want] :
         {std::pair{"crat", "prefab \"crat\": no such file " + dir() + "/crat.json"},
          std::pair{"lost", dir() + "/lost.json: /Lost: SfTestHinge.target: reference \"@/Nowhere\" "
                                    "resolves to nothing (expected an object reference)"}}) {
        SCOPED_TRACE(name);
        engine.beginBuild();
        // error still holds the last row's message, and clearing it makes sure the text compared
        // below was written by this call.
        error.clear();
        EXPECT_EQ(buildPrefab(engine, name, prefabs, nullptr, error), nullptr);
        engine.abandonBuild();
        // The whole message is compared. No scene file is involved, so there is no bad.json in
        // front.
        EXPECT_EQ(error, want);
        EXPECT_EQ(engine.objectCount(), before);
    }
}

// ---- bad files ------------------------------------------------------------------------------------

std::string inScene(std::string_view objects) { return R"({"objects": [)" + std::string(objects) + "]}"; }
// The fields follow the comma after the type, so they mustn't be empty, or the stray comma would
// make the JSON fail for another reason.
std::string mover(std::string_view fields) {
    return inScene(R"({"name": "Player", "components": [{"type": "SfTestMover", )" + std::string(fields) + "}]}");
}
// Opens depth objects, one inside the other, and closes them in the second loop; Leaf makes one
// more level. nested(70) is therefore 71 deep, past the limit of 64.
std::string nested(int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i) out += R"({"name": "N", "children": [)";
    out += R"({"name": "Leaf"})";
    for (int i = 0; i < depth; ++i) out += "]}";
    return inScene(out);
}

struct BadFile {
    std::string text;
    std::string error;  // what the one error line must contain
};

// Rows run from faults in the file as a whole, through objects, components, fields and prefabs, to
// references that fail in the build. An object is called by its index, as in /objects[0], until
// its name is known to be good, and by its name, as in /P, afterwards.
TEST_F(SceneFileTest, EveryBadFileFailsWithOnePreciseErrorAndBuildsNothing) {
    // Errors about prefabs quote the full path of the file, which depends on the temporary
    // directory, so those rows are put together at run time.
    const std::string d = dir();
    // When the fault lies in a prefab, the message can lead from the scene inward: /B1 in
    // bad.json, then the prefab's name, its file and the object within it. A number that is too
    // large gets "(out of range)" after its value, so 3000000000 for an int reads differently from
    // 2.5.
    const std::vector<BadFile> rows = {
        // The file as a whole.
        {"{\"objects\": [\n  {\"name\": \"A\",\n   \"tag\": }\n]}",
         "bad.json: not valid JSON: syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal "
         "at line 3, column 11"},
        {"",
         "bad.json: not valid JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or "
         "a literal at line 1, column 1"},
        {"[]", "bad.json: expected an object with \"objects\", got []"},
        {R"({"objets": []})", "bad.json: unknown key \"objets\" (expected \"objects\" or \"note\")"},
        {R"({"objects": {}})", "bad.json: objects: expected an array of objects, got {}"},
        {R"({"note": 3, "objects": []})", "bad.json: note: expected a string, got 3"},
        {inScene("3"), "bad.json: /objects[0]: expected an object, got 3"},
        {inScene(std::string(100000, '[') + std::string(100000, ']')),
         "bad.json: /objects[0]: expected an object, got [[[...]]]"},
        // Objects.
        {inScene(R"({"name": "P", "children": [{"name": "A"}, {"tag": "x"}]})"),
         "bad.json: /P/children[1]: missing \"name\" (expected a non-empty string)"},
        {inScene(R"({"name": 5})"), "bad.json: /objects[0]: name: expected a non-empty string, got 5"},
        {inScene(R"({"name": ""})"), "bad.json: /objects[0]: name: expected a non-empty string, got \"\""},
        {inScene(R"({"name": "A/B"})"), "bad.json: /objects[0]: name: \"A/B\" contains \"/\""},
        {inScene(R"({"name": "P", "colour": 1})"), "bad.json: /P: unknown key \"colour\""},
        {inScene(R"({"name": "P", "tag": 3})"), "bad.json: /P: tag: expected a string, got 3"},
        {inScene(R"({"name": "P", "layer": 32})"), "bad.json: /P: layer: expected an int from 0 to 31, got 32"},
        {inScene(R"({"name": "P", "layer": 1.5})"), "bad.json: /P: layer: expected an int from 0 to 31, got 1.5"},
        {inScene(R"({"name": "P", "active": "yes"})"), "bad.json: /P: active: expected true or false, got \"yes\""},
        {inScene(R"({"name": "P", "transform": [1]})"),
         "bad.json: /P: transform: expected an object with position, rotation and scale, got [1]"},
        {inScene(R"({"name": "P", "transform": {"positon": [0, 0, 0]}})"),
         "bad.json: /P: transform: unknown key \"positon\""},
        {inScene(R"({"name": "P", "transform": {"position": [1, 2]}})"),
         "bad.json: /P: transform.position: expected a vector [x, y, z], got [1, 2]"},
        {inScene(R"({"name": "P", "transform": {"scale": [1, 1, 1e39]}})"),
         "bad.json: /P: transform.scale: expected a vector [x, y, z], got [1, 1, 1e+39]"},
        {inScene(R"({"name": "P", "children": {}})"), "bad.json: /P: children: expected an array of objects, got {}"},
        {inScene(R"({"name": "P", "children": [null]})"), "bad.json: /P/children[0]: expected an object, got null"},
        {nested(70), ": nested more than 64 levels deep"},
        // Components.
        {inScene(R"({"name": "P", "components": {"type": "SfTestGrip"}})"),
         "bad.json: /P: components: expected an array of components, got {...}"},
        {inScene(R"({"name": "P", "components": ["SfTestGrip"]})"),
         "bad.json: /P: components[0]: expected an object with \"type\", got \"SfTestGrip\""},
        {inScene(R"({"name": "P", "components": [{"force": 1}]})"),
         "bad.json: /P: components[0]: missing \"type\" (expected a component type name)"},
        {inScene(R"({"name": "P", "components": [{"type": 7}]})"),
         "bad.json: /P: components[0]: type: expected a component type name, got 7"},
        {inScene(R"({"name": "Player", "children": [{"name": "Arm", "components": [{"type": "Mvoer"}]}]})"),
         "bad.json: /Player/Arm: unknown component type \"Mvoer\""},
        {inScene(R"({"name": "P", "components": [{"type": "SfTestShape"}]})"),
         "bad.json: /P: component type \"SfTestShape\" is abstract and cannot be added"},
        // Fields: the first problem in the file is the one reported.
        {mover(R"("sped": 1)"), "bad.json: /Player: SfTestMover.sped: no such field"},
        {mover(R"("speed": "fast", "sped": 1)"),
         "bad.json: /Player: SfTestMover.speed: expected a number, got \"fast\""},
        {mover(R"("speed": 1e300)"),
         "bad.json: /Player: SfTestMover.speed: expected a number, got 1e+300 (out of range)"},
        {mover(R"("count": 2.5)"), "bad.json: /Player: SfTestMover.count: expected an int, got 2.5"},
        {mover(R"("count": 3000000000)"),
         "bad.json: /Player: SfTestMover.count: expected an int, got 3000000000 (out of range)"},
        {mover(R"("count": 99999999999999999999999)"),
         "bad.json: /Player: SfTestMover.count: expected an int, got 9.999999999999999e+22 (out of range)"},
        {mover(R"("flag": 1)"), "bad.json: /Player: SfTestMover.flag: expected true or false, got 1"},
        {mover(R"("label": ["x"])"), "bad.json: /Player: SfTestMover.label: expected a string, got [\"x\"]"},
        {mover(R"("v2": [1, 2, 3])"), "bad.json: /Player: SfTestMover.v2: expected a vector [x, y], got [1, 2, 3]"},
        {mover(R"("v3": [1, "2", 3])"),
         "bad.json: /Player: SfTestMover.v3: expected a vector [x, y, z], got [1, \"2\", 3]"},
        {mover(R"("tint": "#ff88")"), "bad.json: /Player: SfTestMover.tint: expected a colour, got \"#ff88\""},
        {mover(R"("tint": "#ff88zz")"), "bad.json: /Player: SfTestMover.tint: expected a colour, got \"#ff88zz\""},
        {mover(R"("tint": [2, 0, 0])"), "bad.json: /Player: SfTestMover.tint: expected a colour, got [2, 0, 0]"},
        {mover(R"("mode": "Fly")"), "bad.json: /Player: SfTestMover.mode: expected one of Walk, Run, got \"Fly\""},
        {mover(R"("mode": 1)"), "bad.json: /Player: SfTestMover.mode: expected one of Walk, Run, got 1"},
        {mover(R"("weights": 1)"), "bad.json: /Player: SfTestMover.weights: expected an array of a number, got 1"},
        {mover(R"("modes": ["Run", "Jog"])"),
         "bad.json: /Player: SfTestMover.modes[1]: expected one of Walk, Run, got \"Jog\""},
        {mover(R"("population": "many")"), "bad.json: /Player: SfTestMover.population: expected an int, got \"many\""},
        // Reference text.
        {mover(R"("target": 5)"), "bad.json: /Player: SfTestMover.target: expected an object reference, got 5"},
        {mover(R"("target": "Goal")"),
         "bad.json: /Player: SfTestMover.target: expected an object reference, got \"Goal\" (a reference starts with"},
        {mover(R"("target": "@Goal")"),
         "bad.json: /Player: SfTestMover.target: expected an object reference, got \"@Goal\" (a path starts with"},
        {mover(R"("target": "@/A//B")"),
         "bad.json: /Player: SfTestMover.target: expected an object reference, got \"@/A//B\" (empty name in the "
         "path)"},
        {mover(R"("target": "@/")"),
         "bad.json: /Player: SfTestMover.target: expected an object reference, got \"@/\" (empty name in the path)"},
        {mover(R"("target": "@/A/../B")"), "(\".\" and \"..\" belong in relative references)"},
        {mover(R"("target": "@.Arm")"), "(a relative path starts with \"./\" or \"../\")"},
        {mover(R"("target": "@/A:")"),
         "bad.json: /Player: SfTestMover.target: expected an object reference, got \"@/A:\" (no type after \":\")"},
        {mover(R"("hand": "@/A:Nope")"),
         "bad.json: /Player: SfTestMover.hand: expected a reference to SfTestGrip, got \"@/A:Nope\" (unknown component "
         "type \"Nope\")"},
        {mover(R"("hand": "@/A:SfTestHinge")"),
         "bad.json: /Player: SfTestMover.hand: expected a reference to SfTestGrip, got \"@/A:SfTestHinge\" "
         "(SfTestHinge is not a SfTestGrip)"},
        {mover(R"("items": ["@/Player", 5])"),
         "bad.json: /Player: SfTestMover.items[1]: expected an object reference, got 5"},
        // Prefab instances.
        {inScene(R"({"prefab": 3})"), "bad.json: /objects[0]: prefab: expected a prefab name, got 3"},
        {inScene(R"({"prefab": "crat", "name": "Crate 1"})"),
         "bad.json: /Crate 1: prefab \"crat\": no such file " + d + "/crat.json"},
        {inScene(R"({"prefab": "../scenes/x"})"), "bad.json: /objects[0]: prefab \"../scenes/x\": not a prefab name"},
        {inScene(R"({"prefab": "broken", "name": "B1"})"),
         "bad.json: /B1: prefab \"broken\": " + d + "/broken.json: /Broken/Inner: SfTestHinge.angl: no such field"},
        {inScene(R"({"prefab": "garbled"})"),
         "bad.json: /objects[0]: prefab \"garbled\": " + d +
             "/garbled.json: not valid JSON: syntax error while parsing object separator - unexpected string literal; "
             "expected ':' at line 2, column 11"},
        {inScene(R"({"prefab": "wrapper"})"),
         d + "/wrapper.json: /Wrapper: prefab: the root of a prefab cannot itself be a prefab instance"},
        {inScene(R"({"prefab": "selfie"})"),
         d + "/selfie.json: /Selfie/children[0]: prefab \"selfie\": includes itself (selfie -> selfie)"},
        {inScene(R"({"prefab": "loopa"})"),
         d + "/loopb.json: /B/children[0]: prefab \"loopa\": includes itself (loopa -> loopb -> loopa)"},
        {inScene(R"({"prefab": "p6"})"), "more than 100000 objects in one file"},
        {inScene(R"({"name": "P", "overrides": {}})"), "bad.json: /P: overrides: only a prefab instance has overrides"},
        {inScene(R"({"prefab": "crate", "name": "C", "overrides": []})"),
         "bad.json: /C: overrides: expected an object of \"PATH:Type.field\": value, got []"},
        {inScene(R"({"prefab": "crate", "name": "C", "overrides": {"SfTestHinge": 1}})"),
         "bad.json: /C: override \"SfTestHinge\": expected \"PATH:Type.field\", or \"Type.field\" for the prefab's "
         "root"},
        {inScene(R"({"prefab": "crate", "name": "C", "overrides": {":SfTestHinge.angle": 1}})"),
         "bad.json: /C: override \":SfTestHinge.angle\": expected \"PATH:Type.field\""},
        {inScene(R"({"prefab": "crate", "name": "C", "overrides": {"Lid//Knob:SfTestGrip.force": 1}})"),
         "bad.json: /C: override \"Lid//Knob:SfTestGrip.force\": expected \"PATH:Type.field\""},
        {inScene(R"({"prefab": "crate", "name": "C", "overrides": {"Lidd:SfTestHinge.angle": 1}})"),
         "bad.json: /C: override \"Lidd:SfTestHinge.angle\": prefab \"crate\" has no object \"Lidd\""},
        {inScene(R"({"prefab": "crate", "name": "C", "overrides": {"Lid:Nope.angle": 1}})"),
         "bad.json: /C: override \"Lid:Nope.angle\": unknown component type \"Nope\""},
        {inScene(R"({"prefab": "crate", "name": "C", "overrides": {"Lid:SfTestGrip.force": 1}})"),
         "bad.json: /C: override \"Lid:SfTestGrip.force\": no SfTestGrip component on \"Lid\""},
        {inScene(R"({"prefab": "crate", "name": "C", "overrides": {"Lid:SfTestHinge.angl": 1}})"),
         "bad.json: /C: override \"Lid:SfTestHinge.angl\": SfTestHinge.angl: no such field"},
        {inScene(R"({"prefab": "crate", "name": "C", "overrides": {"Lid:SfTestHinge.angle": "wide"}})"),
         "bad.json: /C: override \"Lid:SfTestHinge.angle\": SfTestHinge.angle: expected a number, got \"wide\""},
        // References that name nothing fail when building.
        {mover(R"("target": "@/Gaol")"),
         "bad.json: /Player: SfTestMover.target: reference \"@/Gaol\" resolves to nothing (expected an object "
         "reference)"},
        {mover(R"("target": "@../Player")"),
         "bad.json: /Player: SfTestMover.target: reference \"@../Player\" resolves to nothing (expected an object "
         "reference)"},
        {mover(R"("target": "@./Arm")"),
         "bad.json: /Player: SfTestMover.target: reference \"@./Arm\" resolves to nothing (expected an object "
         "reference)"},
        {mover(R"("items": ["@/Player", "@/Nope"])"),
         "bad.json: /Player: SfTestMover.items[1]: reference \"@/Nope\" resolves to nothing (expected an object "
         "reference)"},
        {mover(R"("hand": "@/Player")"),
         "bad.json: /Player: SfTestMover.hand: reference \"@/Player\" resolves to /Player, which has no SfTestGrip "
         "(expected a reference to SfTestGrip)"},
        {mover(R"("target": "@/Player:SfTestGrip")"),
         "bad.json: /Player: SfTestMover.target: reference \"@/Player:SfTestGrip\" resolves to /Player, which has no "
         "SfTestGrip (expected an object reference)"},
        {inScene(
             R"({"name": "G", "components": [{"type": "SfTestGrip"}, {"type": "SfTestMover", "grips": ["@.:SfTestStrongGrip"]}]})"),
         "bad.json: /G: SfTestMover.grips[0]: reference \"@.:SfTestStrongGrip\" resolves to /G, which has no "
         "SfTestStrongGrip (expected a reference to SfTestGrip)"},
        {inScene(R"({"prefab": "lost", "name": "Lost 1"})"),
         "bad.json: /Lost 1 (from " + d +
             "/lost.json): SfTestHinge.target: reference \"@/Nowhere\" resolves to nothing (expected an object "
             "reference)"},
        {inScene(R"({"prefab": "crate", "name": "C", "overrides": {"SfTestHinge.target": "@/Nobody"}})"),
         "bad.json: /C: SfTestHinge.target: reference \"@/Nobody\" resolves to nothing"},
    };
    // The same engine serves all the rows, so one count taken in advance is enough; a row that
    // left an object behind would fail against it.
    const size_t before = engine.objectCount();
    for (const BadFile& row : rows) {
        // One row holds 200000 brackets, so the trace is cut to the first 200 characters.
        SCOPED_TRACE(row.text.substr(0, 200));
        std::string error;
        EXPECT_FALSE(load(row.text, error));
        EXPECT_NE(error.find(row.error), std::string::npos) << "error: " << error;
        // rfind with position 0 can match only at the very start, so this tests the beginning of
        // the message. Faults in a prefab file must name the scene file first as well.
        EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << "names the file first: " << error;
        // Some of the texts hold line breaks, which mustn't reach the message.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        EXPECT_EQ(engine.objectCount(), before);
    }
}

// Files that would cost unbounded memory, stack or silence: each fails early, on one short line.
TEST_F(SceneFileTest, HostileFilesFailEarlyWithOneShortLine) {
    // Gives n zeros for n of 1 or more. The first is written ahead of the loop, so 0 would still
    // give one element.
    auto numbers = [](size_t n) {
        std::string out = "[0";
        for (size_t i = 1; i < n; ++i) out += ",0";
        return out + "]";
    };
    // Twenty different keys, K0 to K19, are followed by K3 again, so the duplicate is far from its
    // first use. The comma after K19 is completed by that last key.
    std::string manyKeys = R"({"prefab": "crate", "name": "C", "overrides": {)";
    for (int i = 0; i < 20; ++i) manyKeys += "\"K" + std::to_string(i) + ":SfTestGrip.force\": 1, ";
    manyKeys += R"("K3:SfTestGrip.force": 2}})";
    // Eleven arrays of 100000 zeros make 1100000 values. Each array is exactly at the limit for
    // one array, which is allowed, so the limit of 1000000 for the file has to be what stops the
    // read.
    std::string manyArrays = R"({"name": "P", "components": [{"type": "SfTestMover", "weights": [)";
    for (int i = 0; i < 11; ++i) manyArrays += (i ? "," : "") + numbers(100000);
    manyArrays += "]}]}";
    // These faults are found while the JSON is read, so a place is given by position, objects[0],
    // and not by the object's name. In the first row the column is that of the second key's
    // closing quote: 13 characters for the opening, 14 for the first name, 12 for the tag and 6
    // for "name" make 45.
    const std::vector<BadFile> rows = {
        {inScene(R"({"name": "P", "tag": "a", "name": "Q"})"),
         "bad.json: objects[0]: duplicate key \"name\" at line 1, column 45"},
        {mover(R"("speed": 1, "speed": 2)"), "bad.json: objects[0].components[0]: duplicate key \"speed\" at line 1"},
        {inScene(manyKeys), "bad.json: objects[0].overrides: duplicate key \"K3:SfTestGrip.force\""},
        {"{\"objects\": [],\n \"x\": 1e400}",
         "bad.json: not valid JSON: number overflow parsing '1e400' at line 2, column"},
        {mover("\"weights\": " + numbers(100001)),
         "bad.json: objects[0].components[0].weights: more than 100000 elements in one array"},
        {inScene(manyArrays), "bad.json: more than 1000000 values in one file"},
    };
    for (const BadFile& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 200));
        std::string error;
        // The parse is run without a build, since these files must already fail there.
        EXPECT_EQ(parseSceneText(row.text, "bad.json", prefabs, error), nullptr);
        EXPECT_NE(error.find(row.error), std::string::npos) << "error: " << error;
        // The JSON parser puts ids beginning with json.exception into its own messages; they must
        // not appear in the text shown.
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << "no parser ids: " << error;
        // Two of the inputs run to more than 200000 characters, so a short message can't be
        // quoting them in full.
        EXPECT_LT(error.size(), 200u) << error;
    }
}

TEST_F(SceneFileTest, ALongChainOfPrefabFilesStopsAtTheNestingLimit) {
    // Each file holds the next; a thousand of them would overflow the stack if read to the end.
    const std::string chainDir = dir() + "/chain";
    fs::create_directories(chainDir);
    constexpr int kFiles = 1000;
    // File i names file i + 1 as its child, c0 names c1 and so on; c999 gets an empty tail and
    // ends the chain, so nothing but the depth is wrong.
    for (int i = 0; i < kFiles; ++i) {
        std::string next = i + 1 < kFiles ? R"(, "children": [{"prefab": "c)" + std::to_string(i + 1) + R"("}])" : "";
        std::ofstream(chainDir + "/c" + std::to_string(i) + ".json") << R"({"name": "C)" << i << "\"" << next << "}";
    }
    // The chain needs its own library, because the fixture's library looks for names in dir() and
    // not in the directory below it.
    PrefabLibrary library(chainDir);
    // Starting the chain at the top of a scene and again two levels down must blame the same
    // prefab, c0.
    for (const char* scene :
         {R"({"objects": [{"prefab": "c0"}]})",
          R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"prefab": "c0"}]}]}]})"}) {
        SCOPED_TRACE(scene);
        std::string error;
        EXPECT_EQ(parseSceneText(scene, "bad.json", library, error), nullptr);
        EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
        // The check ends at /c and leaves the number of the file open, because the place where
        // reading stops may differ between the two scenes.
        EXPECT_NE(error.find("prefab \"c0\": nested more than 64 levels deep (at " + chainDir + "/c"),
                  std::string::npos)
            << error;
        // The message quotes a path, and the length of the temporary directory varies, so it is
        // added to the allowance.
        EXPECT_LT(error.size(), 200u + chainDir.size()) << error;
    }
    // The last 60 files fit on their own and are kept; five more files above them are too many.
    std::string error;
    // c940 to c999 are 60 levels, under the limit of 64, so this call succeeds and leaves c940 in
    // the library. The next two scenes meet it already parsed, and its height still has to be
    // added to the levels above it.
    ASSERT_NE(library.get("c940", error), nullptr) << error;
    // c935 to c939 add 5 levels to those 60, which makes 65, one too many. The message names the
    // prefab the scene asked for and the place where the limit broke, and skips the files between.
    EXPECT_EQ(parseSceneText(R"({"objects": [{"prefab": "c935"}]})", "bad.json", library, error), nullptr);
    EXPECT_EQ(error, "bad.json: /objects[0]: prefab \"c935\": prefab \"c940\": nested more than 64 levels deep (at " +
                         chainDir + "/c939.json: /C939/children[0])");
    // Starting one file later gives 4 + 60 = 64, exactly the limit, which is allowed. c936 was
    // part of the failed load just before, so that failure mustn't have been kept.
    EXPECT_NE(parseSceneText(R"({"objects": [{"prefab": "c936"}]})", "bad.json", library, error), nullptr) << error;
}

// ---- reading files --------------------------------------------------------------------------------

TEST_F(SceneFileTest, FileReportsProgressAndNamesMissingFiles) {
    const std::string path = dir() + "/scene_ok.json";
    std::ofstream(path) << kGoodScene;
    std::atomic<float> progress{0};
    std::string error;
    // No Keeper exists here, yet the scene that refers to it parses, since references are looked
    // up in the build and not in the parse.
    auto scene = parseSceneFile(path, prefabs, error, &progress);
    ASSERT_NE(scene, nullptr) << error;
    EXPECT_EQ(scene->file, path);
    EXPECT_EQ(scene->roots.size(), 5u);
    // The prefab's objects count as if they were written in the scene: Crate, Lid, Knob and Spare,
    // then Label.
    EXPECT_EQ(scene->objectCount, 12u) << "4 under Player, Goal, two Twins, 4 from the crate and its extra child";
    // A successful parse leaves the figure at 0.9, so waiting for 1 would not tell a caller that
    // parsing is over.
    EXPECT_FLOAT_EQ(progress.load(), 0.9f);

    std::atomic<float> missingProgress{0};
    EXPECT_EQ(parseSceneFile(dir() + "/nope.json", prefabs, error, &missingProgress), nullptr);
    EXPECT_EQ(error, "no such file " + dir() + "/nope.json");
    EXPECT_FLOAT_EQ(missingProgress.load(), 0);
    // A directory exists but isn't a file to read, so it gets a message of its own instead of "no
    // such file". The progress pointer may be left out, as here.
    EXPECT_EQ(parseSceneFile(dir(), prefabs, error), nullptr);
    EXPECT_EQ(error, "cannot read " + dir() + ": not a regular file");
}

TEST_F(SceneFileTest, PrefabLibraryKeepsParsedPrefabsButNotFailures) {
    std::string error;
    auto first = prefabs.get("crate", error);
    ASSERT_NE(first, nullptr) << error;
    // Getting the same pointer, not merely an equal prefab, shows that the library handed out the
    // one it had kept.
    EXPECT_EQ(prefabs.get("crate", error), first);
    EXPECT_EQ(first->objectCount, 4u);
    // Height counts levels with the root as 1: Crate, Lid, Knob.
    EXPECT_EQ(first->height, 3);

    const std::string late = dir() + "/late.json";
    // Asked for before the file exists, so a library that remembered failures would go on failing
    // after the file is written.
    EXPECT_EQ(prefabs.get("late", error), nullptr);
    std::ofstream(late) << R"({"name": "Late"})";
    auto found = prefabs.get("late", error);
    ASSERT_NE(found, nullptr) << error;
    EXPECT_EQ(found->root.name, "Late");
    // The directory lasts for the whole suite, so the extra file is removed to leave the other
    // tests the set they started with.
    fs::remove(late);
}

TEST_F(SceneFileTest, ParsingFromSeveralThreadsAtOnceGivesTheSameScene) {
    const std::string path = dir() + "/scene_threads.json";
    std::ofstream(path) << kGoodScene;
    // A new library holds nothing yet, so the four threads may ask for crate and knob for the
    // first time together, which is the case under test.
    PrefabLibrary shared(dir());
    // Both vectors get their full size before a thread starts. Each worker then writes to its own
    // slot without a lock, and nothing may resize them until the threads are joined.
    std::vector<std::shared_ptr<const SceneDesc>> results(4);
    std::vector<std::string> errors(results.size());
    std::vector<std::thread> workers;
    // i is copied into the lambda because the loop changes it while workers run; the rest is
    // shared by reference and must outlive the threads.
    for (size_t i = 0; i < results.size(); ++i)
        workers.emplace_back([&, i] { results[i] = parseSceneFile(path, shared, errors[i]); });
    // The results may be read only after the join, and destroying a std::thread that is still
    // joinable would end the program.
    for (auto& w : workers) w.join();
    for (size_t i = 0; i < results.size(); ++i) {
        // Index 0 comes first, so results[0] is known to be non-null before later rounds compare
        // with it.
        ASSERT_NE(results[i], nullptr) << errors[i];
        EXPECT_EQ(results[i]->objectCount, results[0]->objectCount);
        ASSERT_EQ(results[i]->roots.size(), 5u);
        // Root 4 is Crate 1; its three children are Lid and Spare from the prefab and Label from
        // the scene, so this shows that the prefab was merged in for each thread.
        EXPECT_EQ(results[i]->roots[4].children.size(), 3u);
    }
}

}  // namespace
