/*
 * Checks the dotted paths by which scripts read and write component fields, including steps
 * through arrays and references to other objects. The fixture builds a small scene of linked
 * objects; read() and write() parse a path, apply it to an object and turn values to or from
 * script text. Parsing needs only the text and the known types, while reading and writing follow
 * the objects as they are at that moment. Failures arrive as ScriptError, and several tests check
 * the wording too.
 */
#include "engine/scenario/FieldPath.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/ScriptLexer.h"
#include "engine/scenario/ScriptValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pb;
using pb::scenario::FieldPath;
using pb::scenario::ScriptError;

namespace {

enum class RnTestMood { Calm, Busy };
// Gives the values the names that scripts use: a mood reads as "Busy" and is written from "Calm",
// and a name outside the table is refused.
PB_ENUM(RnTestMood, {{"Calm", RnTestMood::Calm}, {"Busy", RnTestMood::Busy}});

// A field of each kind a path can walk.
class RnTestBag : public Component {
    PB_COMPONENT(RnTestBag)
public:
    int count = 0;
    float speed = 0;
    bool sleepy = false;
    std::string label;
    Vec3 offset{0};
    Color tint;
    RnTestMood mood = RnTestMood::Calm;
    Ref<GameObject> pal;
    Ref<RnTestBag> twin;
    std::vector<Ref<GameObject>> toys;
    std::vector<std::string> words;
    static int population;

    // Paths find a field under the string given here, and the type of the member decides which
    // tokens a write accepts: count takes "-2" but not "1.5".
    static void reflect(TypeBuilder<RnTestBag>& t) {
        t.field("count", &RnTestBag::count)
            .field("speed", &RnTestBag::speed)
            .field("sleepy", &RnTestBag::sleepy)
            .field("label", &RnTestBag::label)
            .field("offset", &RnTestBag::offset)
            .field("tint", &RnTestBag::tint)
            .field("mood", &RnTestBag::mood)
            .field("pal", &RnTestBag::pal)
            .field("twin", &RnTestBag::twin)
            .field("toys", &RnTestBag::toys)
            .field("words", &RnTestBag::words)
            .staticField("population", &RnTestBag::population);
    }
};
int RnTestBag::population = 0;
PB_REGISTER(RnTestBag);

class FieldPathTest : public ::testing::Test {
protected:
    // Owner refers to Pal twice, as an object and as Pal's bag, and to two toys. Pal's bag gets
    // only a label, so its own references stay null, which the tests use for paths that break off
    // half way.
    FieldPathTest() {
        owner = engine.createObject("Owner");
        bag = owner->addComponent<RnTestBag>();
        bag->count = 3;
        bag->speed = 1.5f;
        bag->label = "kibble";
        bag->offset = {1, 2, 3};
        bag->tint = {0.25f, 0.5f, 0.75f, 1};
        bag->mood = RnTestMood::Busy;
        bag->words = {"sit", "stay"};
        // The static outlives a fixture, so it is set anew here; another test may have left 12 in
        // it.
        RnTestBag::population = 9;

        pal = engine.createObject("Pal");
        pal->setTag("Friend");
        pal->setLayer(4);
        pal->transform().setPosition({5, 0, 1});
        auto* palBag = pal->addComponent<RnTestBag>();
        palBag->label = "pal's";
        bag->pal = pal;
        bag->twin = palBag;

        for (const char* name : {"Ball", "Rope"}) {
            auto* toy = engine.createObject(name);
            // The size is taken before the toy is added, so Ball counts 10 and Rope 11, and the
            // count tells which element a path reached.
            toy->addComponent<RnTestBag>()->count = static_cast<int>(bag->toys.size()) + 10;
            bag->toys.push_back(toy);
        }
        bare = engine.createObject("Bare");
    }

    std::string read(const std::string& path, GameObject* on = nullptr) {
        return pb::scenario::formatValue(FieldPath::parse(path).read(on ? *on : *owner));
    }

    // A path that unexpectedly works gives "(no error)", so the caller's comparison fails with
    // readable text.
    std::string readError(const std::string& path, GameObject* on = nullptr) {
        try {
            read(path, on);
        } catch (const ScriptError& e) {
            return e.what();
        }
        return "(no error)";
    }

    void write(const std::string& path, const std::string& text, bool quoted = false) {
        FieldPath::parse(path).write(*owner, pb::scenario::Token{text, quoted, text}, engine);
    }

    Engine engine{EngineConfig{"", 1, true}};
    GameObject* owner = nullptr;
    GameObject* pal = nullptr;
    GameObject* bare = nullptr;
    RnTestBag* bag = nullptr;
};

TEST_F(FieldPathTest, ReadsThroughFieldsArraysAndReferences) {
    // Text and enum names come back in quotes, an object reference as the object's name, a
    // component reference with its type added. RnTestBag.toys[1].RnTestBag.count picks Rope, then
    // its bag, then 11.
    const struct {
        const char* path;
        const char* value;
    } cases[] = {
        {"RnTestBag.count", "3"},
        {"RnTestBag.speed", "1.5"},
        {"RnTestBag.sleepy", "false"},
        {"RnTestBag.label", "\"kibble\""},
        {"RnTestBag.offset", "1,2,3"},
        {"RnTestBag.offset.y", "2"},
        {"RnTestBag.tint.b", "0.75"},
        {"RnTestBag.mood", "\"Busy\""},
        {"RnTestBag.population", "9"},
        {"RnTestBag.words", "[\"sit\", \"stay\"]"},
        {"RnTestBag.words[1]", "\"stay\""},
        {"RnTestBag.words.length", "2"},
        {"RnTestBag.pal", "Pal"},
        {"RnTestBag.pal.name", "\"Pal\""},
        {"RnTestBag.pal.tag", "\"Friend\""},
        {"RnTestBag.pal.layer", "4"},
        {"RnTestBag.pal.position", "5,0,1"},
        {"RnTestBag.pal.active", "true"},
        {"RnTestBag.pal.activeSelf", "true"},
        {"RnTestBag.pal.RnTestBag.label", "\"pal's\""},
        {"RnTestBag.twin.label", "\"pal's\""},
        {"RnTestBag.twin.pal", "null"},
        {"RnTestBag.toys.length", "2"},
        {"RnTestBag.toys[1]", "Rope"},
        {"RnTestBag.toys[1].RnTestBag.count", "11"},
        {"RnTestBag.toys[0].RnTestBag.count", "10"},
        {"RnTestBag", "Owner:RnTestBag"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.path), c.value) << c.path;
}

TEST_F(FieldPathTest, SeesStateAsItIsWhenRead) {
    // Parsed while Pal is active and read after it is hidden: a parsed path holds steps, not
    // values, so it can be kept and read again.
    FieldPath path = FieldPath::parse("RnTestBag.pal.active");
    pal->setActive(false);
    EXPECT_EQ(pb::scenario::formatValue(path.read(*owner)), "false");
    EXPECT_EQ(read("RnTestBag.pal.activeSelf"), "false");
    engine.destroy(pal);
    // The reference is read after a full frame, by which time the destroyed object is gone and the
    // reference is null.
    engine.frame(0.1);
    EXPECT_EQ(read("RnTestBag.pal"), "null");
    EXPECT_EQ(readError("RnTestBag.pal.name"), "RnTestBag.pal is null");
}

TEST_F(FieldPathTest, NamesTheStepThatFailed) {
    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"RnTestBag.nope", "RnTestBag has no field 'nope'"},
        {"RnTestBag.toys[2]", "RnTestBag.toys[2] is out of range: RnTestBag.toys has 2 elements"},
        {"RnTestBag.count[0]", "RnTestBag.count is not an array"},
        {"RnTestBag.count.x", "RnTestBag.count is int and has no '.x'"},
        {"RnTestBag.offset.w", "RnTestBag.offset is vector3 and has no '.w'"},
        {"RnTestBag.pal.RnTestMarkerless", "object 'Pal' has no component RnTestMarkerless"},
        {"RnTestBag.twin.pal.name", "RnTestBag.twin.pal is null"},
    };
    for (const auto& c : cases) {
        std::string got = readError(c.path);
        // Only the start of the message is fixed, so it may carry more detail after that.
        EXPECT_EQ(got.substr(0, std::string(c.error).size()), c.error) << c.path;
    }
    EXPECT_EQ(readError("RnTestBag.count", bare), "'Bare' has no component RnTestBag");
}

TEST(FieldPath, RejectsMalformedPaths) {
    // The last path is well formed but names an unknown type, which is refused at parsing too,
    // before there is an object to look at.
    for (const char* bad : {"", ".count", "RnTestBag.", "RnTestBag..count", "RnTestBag.toys[", "RnTestBag.toys[]",
                            "RnTestBag.toys[-1]", "RnTestBag.toys[a]", "RnTestBag.toys]", "RnTestNoSuchType.count"}) {
        EXPECT_THROW(FieldPath::parse(bad), ScriptError) << "'" << bad << "'";
    }
}

TEST_F(FieldPathTest, WritesFieldsFromScriptTokens) {
    // The rows run in order on one bag, so accepted writes stay in place for later rows. A vector
    // takes two numbers and sets z to 0, but refuses a single one; a component reference is given
    // by its object's name. The array, its element, the single vector part and the whole component
    // can be read but not written.
    const struct {
        const char* path;
        const char* token;
        bool quoted;
        const char* readBack;  // nullptr: the write must be refused
    } cases[] = {
        {"RnTestBag.count", "5", false, "5"},
        {"RnTestBag.count", "-2", false, "-2"},
        {"RnTestBag.count", "1.5", false, nullptr},
        {"RnTestBag.count", "five", false, nullptr},
        {"RnTestBag.speed", "2", false, "2"},
        {"RnTestBag.speed", "0.25", false, "0.25"},
        {"RnTestBag.speed", "fast", false, nullptr},
        {"RnTestBag.sleepy", "true", false, "true"},
        {"RnTestBag.sleepy", "1", false, nullptr},
        {"RnTestBag.label", "42", false, "\"42\""},
        {"RnTestBag.label", "two words", true, "\"two words\""},
        {"RnTestBag.offset", "4,5,6", false, "4,5,6"},
        {"RnTestBag.offset", "4,5", false, "4,5,0"},
        {"RnTestBag.offset", "4", false, nullptr},
        {"RnTestBag.tint", "1,0,0,1", false, "1,0,0,1"},
        {"RnTestBag.mood", "Calm", false, "\"Calm\""},
        {"RnTestBag.mood", "Grumpy", false, nullptr},
        {"RnTestBag.population", "12", false, "12"},
        {"RnTestBag.pal", "Rope", false, "Rope"},
        {"RnTestBag.pal", "null", false, "null"},
        {"RnTestBag.pal", "Nobody", false, nullptr},
        {"RnTestBag.twin", "Ball", false, "Ball:RnTestBag"},
        {"RnTestBag.twin", "Bare", false, nullptr},  // no RnTestBag there
        {"RnTestBag.toys", "Ball", false, nullptr},
        {"RnTestBag.toys[0]", "Ball", false, nullptr},
        {"RnTestBag.offset.x", "1", false, nullptr},
        {"RnTestBag", "1", false, nullptr},
    };
    for (const auto& c : cases) {
        if (c.readBack) {
            ASSERT_NO_THROW(write(c.path, c.token, c.quoted)) << c.path << " = " << c.token;
            EXPECT_EQ(read(c.path), c.readBack) << c.path << " = " << c.token;
        } else {
            // Read anew for the row: when "1.5" is refused, count is the -2 of the row before, not
            // the fixture's 3.
            std::string before = read(c.path);
            EXPECT_THROW(write(c.path, c.token, c.quoted), ScriptError) << c.path << " = " << c.token;
            EXPECT_EQ(read(c.path), before) << c.path << " changed by a refused write";
        }
    }
}

TEST_F(FieldPathTest, WritesThroughReferences) {
    write("RnTestBag.toys[1].RnTestBag.label", "frayed");
    EXPECT_EQ(bag->toys[1]->getComponent<RnTestBag>()->label, "frayed");
    write("RnTestBag.twin.count", "8");
    EXPECT_EQ(pal->getComponent<RnTestBag>()->count, 8);
    // Owner has a count of its own, which must not move when the write goes to the twin.
    EXPECT_EQ(bag->count, 3);
}

}  // namespace
