/*
 * Exercises the component registry, the Euler angle helpers and the seeded random source. The
 * component classes declare fields and operations in reflect and are entered under their class
 * names; tests find them by name, set fields and call operations with Value arguments, then check
 * what reached the C++ object. The shared registry serves the whole process, so classes registered
 * here are also visited by the test that walks every type. Name clashes are therefore tried on a
 * local Registry or inside a death test.
 */
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string_view>

using namespace pb;

// The gap before 7 lets a test tell the stored value from the position in the table, which is 2
// for Sleepy.
enum class RegMood { Calm, Wild, Sleepy = 7 };
// The order of this table is the order in which the field's description lists the names.
PB_ENUM(RegMood, {{"Calm", RegMood::Calm}, {"Wild", RegMood::Wild}, {"Sleepy", RegMood::Sleepy}});

class RegBase : public Component {
    PB_COMPONENT(RegBase)
public:
    int hp = 10;
    // The kind of argument comes from the member's signature: heal takes an int, so the operation
    // reports Kind::Int.
    static void reflect(TypeBuilder<RegBase>& t) { t.field("hp", &RegBase::hp).op("heal", &RegBase::heal); }
    void heal(int n) { hp += n; }
};
PB_REGISTER(RegBase);

// Brings together an inherited field, an enum, an array of typed references and a static field.
class RegThing : public RegBase {
    PB_COMPONENT(RegThing)
public:
    RegMood mood = RegMood::Calm;
    std::vector<Ref<RegBase>> friends;
    static int population;
    static void reflect(TypeBuilder<RegThing>& t) {
        // Links the two type entries, so hp and heal are found through RegThing. They must not be
        // declared again here: the walk over the base chain rejects repeated names.
        t.base<RegBase>()
            .field("mood", &RegThing::mood)
            .field("friends", &RegThing::friends)
            .staticField("population", &RegThing::population);
    }
};
int RegThing::population = 0;
PB_REGISTER(RegThing);

// Operations declared every way a component may declare them; each leaves "op:argument" in `log`.
class RegOps : public Component {
    PB_COMPONENT(RegOps)
public:
    std::string log;
    // The parameter after the component sets the kind: bool gives Bool, int and int16_t give Int,
    // float and double Float, the three string forms String, and a GameObject pointer or Ref gives
    // Object. No such parameter gives None.
    static void reflect(TypeBuilder<RegOps>& t) {
        t.op("none", [](RegOps& o) { o.log = "none"; })
            .op("flag", [](RegOps& o, bool b) { o.log = fmt::format("flag:{}", b); })
            .op("count", [](RegOps& o, int n) { o.log = fmt::format("count:{}", n); })
            .op("small", [](RegOps& o, int16_t n) { o.log = fmt::format("small:{}", n); })
            .op("ratio", [](RegOps& o, float f) { o.log = fmt::format("ratio:{}", f); })
            .op("precise", [](RegOps& o, double d) { o.log = fmt::format("precise:{}", d); })
            .op("word", [](RegOps& o, const std::string& s) { o.log = "word:" + s; })
            .op("copy", [](RegOps& o, std::string s) { o.log = "copy:" + s; })
            .op("view", [](RegOps& o, std::string_view s) { o.log = "view:" + std::string(s); })
            .op("offset", [](RegOps& o, const Vec3& v) { o.log = fmt::format("offset:{},{},{}", v.x, v.y, v.z); })
            .op("raw", [](RegOps& o, GameObject* g) { o.log = "raw:" + (g ? g->name() : "null"); })
            .op("ref", [](RegOps& o, Ref<GameObject> g) { o.log = "ref:" + (g ? g->name() : "null"); })
            .op("mutable", [n = 0](RegOps& o) mutable { o.log = fmt::format("mutable:{}", ++n); })
            .op("free", &RegOps::freeFunction)
            .op("member", &RegOps::member)
            .op("peek", &RegOps::peek)
            .op("answer", &RegOps::answer);
    }
    // Takes the component as its first parameter, as the lambdas do, since a static function has
    // no object of its own.
    static void freeFunction(RegOps& o, int n) { o.log = fmt::format("free:{}", n); }
    // The returned bool is dropped; what call returns says whether the operation could be run, not
    // what it answered.
    bool member(std::string_view s) {
        log = "member:" + std::string(s);
        return true;
    }
    void peek() const { peeked = true; }
    int answer(float f) const {
        peeked = true;
        return static_cast<int>(f);
    }
    // Mutable so that the const members can leave a trace of having run.
    mutable bool peeked = false;
};
PB_REGISTER(RegOps);

// What follows PB_COMPONENT without a label of its own is public.
class RegOpen : public Component {
    PB_COMPONENT(RegOpen)
    int left = 3;
};
// Tested from outside the class and through a template, so an inaccessible member makes the
// concept false instead of being a hard error; the assertion below then reports it in plain words.
template <typename T>
concept OpenAfterDeclaration = requires(T& t) {
    t.left;
};
static_assert(OpenAfterDeclaration<RegOpen>, "PB_COMPONENT must not leave the class private");

// Two classes claiming one name; only the death test below ever registers them.
namespace reg_one {
// Neither Twin has a PB_REGISTER: a clash in the shared registry would keep every engine in this
// test program from starting.
class Twin : public Component {
    PB_COMPONENT(Twin)
};
}  // namespace reg_one
namespace reg_two {
class Twin : public Component {
    PB_COMPONENT(Twin)
};
}  // namespace reg_two

namespace {

TEST(Registry, TypesFieldsAndOperationsByName) {
    const TypeInfo* t = Registry::instance().find("RegThing");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isA(typeOf<RegBase>()));
    // The relation runs one way: a derived type is its base, but not the reverse.
    EXPECT_FALSE(typeOf<RegBase>().isA(*t));
    ASSERT_NE(t->field("hp"), nullptr) << "inherited fields are found";
    ASSERT_NE(t->op("heal"), nullptr);
    EXPECT_EQ(t->op("heal")->arg, Kind::Int);
    EXPECT_EQ(t->field("friends")->type.describe(), "an array of a reference to RegBase");
    EXPECT_EQ(t->field("mood")->type.describe(), "one of Calm, Wild, Sleepy");

    Engine engine;
    GameObject* g = engine.createObject("G");
    // Created from the type entry alone, so the result is a plain Component pointer; the cast
    // holds because the entry is RegThing's.
    auto* thing = static_cast<RegThing*>(g->addComponent(*t));
    EXPECT_TRUE(t->field("mood")->set(*thing, Value("Sleepy")));
    EXPECT_EQ(thing->mood, RegMood::Sleepy);
    EXPECT_FALSE(t->field("mood")->set(*thing, Value("Grumpy")));
    // Reads back as the number 7, which also shows that the refused "Grumpy" left the field alone.
    EXPECT_EQ(t->field("mood")->get(*thing).toInt(), 7);

    // The empty second Value becomes a null reference and keeps its place in the array.
    EXPECT_TRUE(t->field("friends")->set(*thing, Value(ValueArray{Value(static_cast<Component*>(thing)), Value()})));
    ASSERT_EQ(thing->friends.size(), 2u);
    EXPECT_EQ(thing->friends[0].get(), thing);
    EXPECT_FALSE(thing->friends[1]);

    const FieldInfo* pop = t->field("population");
    ASSERT_TRUE(pop && pop->isStatic);
    // A static field is set through an instance like the others, but the write lands in the
    // class-wide variable.
    pop->set(*thing, Value(5));
    EXPECT_EQ(RegThing::population, 5);

    thing->call("heal", Value(2.9f));  // floats truncate into int parameters
    // 10 + 2 = 12, with 2.9 cut to 2 rather than rounded to 3.
    EXPECT_EQ(thing->hp, 12);
    EXPECT_FALSE(t->field("hp")->set(*thing, Value("many")));
}

TEST(Registry, OperationsTakeLambdasFunctionsAndMembersOfEveryArgumentKind) {
    struct Case {
        const char* op;
        Kind kind;
        Value argument;
        std::string log;
    };
    Engine engine;
    GameObject* pal = engine.createObject("Pal");
    // The fractions, such as 0.25, 1.5 and 3.5, are exact in binary, so their text stays short
    // even after a float is widened to double.
    const Case cases[] = {
        {"none", Kind::None, Value(), "none"},
        {"flag", Kind::Bool, Value(true), "flag:true"},
        {"count", Kind::Int, Value(-7), "count:-7"},
        {"count", Kind::Int, Value(2.9f), "count:2"},
        {"small", Kind::Int, Value(300), "small:300"},
        {"ratio", Kind::Float, Value(0.25f), "ratio:0.25"},
        {"ratio", Kind::Float, Value(3), "ratio:3"},
        {"precise", Kind::Float, Value(1.5f), "precise:1.5"},
        {"word", Kind::String, Value("hello"), "word:hello"},
        {"copy", Kind::String, Value("kept"), "copy:kept"},
        // Long enough to live on the heap: a view of a gone string would read freed memory.
        {"view", Kind::String, Value("a view that outlives no temporary string"),
         "view:a view that outlives no temporary string"},
        {"offset", Kind::Vec3, Value(Vec3(1, -2, 3.5f)), "offset:1,-2,3.5"},
        {"raw", Kind::Object, Value(pal), "raw:Pal"},
        {"raw", Kind::Object, Value(), "raw:null"},
        {"ref", Kind::Object, Value(pal), "ref:Pal"},
        {"mutable", Kind::None, Value(), "mutable:1"},
        {"free", Kind::Int, Value(4), "free:4"},
        {"member", Kind::String, Value("m"), "member:m"},
    };
    GameObject* g = engine.createObject("G");
    auto* ops = g->addComponent<RegOps>();
    for (const Case& c : cases) {
        const OpInfo* info = ops->typeInfo().op(c.op);
        ASSERT_NE(info, nullptr) << c.op;
        EXPECT_EQ(info->arg, c.kind) << c.op;
        // Without this, an operation that did nothing could pass on the text left by the row
        // before.
        ops->log.clear();
        EXPECT_TRUE(ops->call(c.op, c.argument)) << c.op;
        EXPECT_EQ(ops->log, c.log) << c.op;
    }
    // A mutable lambda keeps its state from call to call.
    ops->call("mutable");
    // The row in the table was the first call, so this is the second.
    EXPECT_EQ(ops->log, "mutable:2");
    // Const members, and members whose result is dropped.
    EXPECT_EQ(ops->typeInfo().op("peek")->arg, Kind::None);
    EXPECT_EQ(ops->typeInfo().op("answer")->arg, Kind::Float);
    EXPECT_TRUE(ops->call("peek"));
    EXPECT_TRUE(ops->peeked);
    // An argument that does not fit the kind calls nothing.
    ops->log.clear();
    // The refused calls return false and must leave the cleared log empty.
    EXPECT_FALSE(ops->call("count", Value("many")));
    EXPECT_FALSE(ops->call("offset", Value(true)));
    EXPECT_EQ(ops->log, "");
}

TEST(Registry, TwoClassesOfOneNameAreKeptApartAndReported) {
    struct Other {};
    Registry r;
    TypeInfo& first = r.add("Twin", typeid(reg_one::Twin));
    // An entry is identified by name and C++ class together, so asking again neither adds an entry
    // nor counts as a clash.
    EXPECT_EQ(&r.add("Twin", typeid(reg_one::Twin)), &first) << "one class asking again gets its entry";
    EXPECT_TRUE(r.clashes().empty());
    // Marks the first entry, so that a merge would show up in the second.
    first.fields.push_back(FieldInfo{"mine", {}, false, {}, {}});

    TypeInfo& second = r.add("Twin", typeid(reg_two::Twin));
    EXPECT_NE(&second, &first);
    EXPECT_TRUE(second.fields.empty()) << "the second class does not merge into the first";
    EXPECT_EQ(second.cppType, std::type_index(typeid(reg_two::Twin)));
    // The first class to claim a name keeps it for lookups; later ones get an entry of their own
    // that find does not return.
    EXPECT_EQ(r.find("Twin"), &first);
    EXPECT_EQ(&r.add("Twin", typeid(reg_two::Twin)), &second);
    r.add("Twin", typeid(Other));
    // Other already claimed Twin above. One class under two names is no clash; only one name for
    // two classes is.
    r.add("Single", typeid(Other));

    // Two reports, one for each later class, both naming the first holder. The repeated requests
    // add none. The name of the local class is left out of the pattern because its spelling varies
    // between compilers.
    EXPECT_THAT(
        r.clashes(),
        testing::ElementsAre(
            testing::HasSubstr("component type \"Twin\" is registered by two classes: reg_one::Twin and reg_two::Twin"),
            testing::HasSubstr("reg_one::Twin and ")));
    // Only the first Twin and Single are listed; the two later claimants are not.
    EXPECT_EQ(r.all().size(), 2u);
}

TEST(RegistryDeathTest, AnEngineRefusesToStartWithTwoClassesOfOneName) {
    // In this style the child process runs the test program afresh up to this point, and the clash
    // it creates stays in that process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // typeOf enters both Twins in the shared registry, and building the engine is then what ends
    // the process. The text is matched against the child's error output.
    EXPECT_DEATH(
        {
            typeOf<reg_one::Twin>();
            typeOf<reg_two::Twin>();
            Engine engine;
        },
        "component type \"Twin\" is registered by two classes: reg_one::Twin and reg_two::Twin");
}

// Every type linked into the tests, the engine's and the tests' own: a name of its own, a class
// that builds that type, and no field or operation declared twice along the base chain.
TEST(Registry, EveryRegisteredTypeIsSoundAlongItsBaseChain) {
    EXPECT_THAT(Registry::instance().clashes(), testing::IsEmpty());
    Engine engine;
    GameObject* holder = engine.createObject("Holder");
    // Components added to an inactive object do not wake, so every type can be built on one holder
    // without running its start-up code.
    holder->setActive(false);  // built, never woken
    std::set<std::string> seen;
    for (const TypeInfo* t : Registry::instance().all()) {
        seen.insert(t->name);
        EXPECT_EQ(Registry::instance().find(t->name), t);
        // Fresh sets for each type: different types may share a field name, but one chain may not.
        std::set<std::string> fields, ops;
        // Goes from the type up to its root. For RegThing, mood, friends and population are
        // entered first, then hp from RegBase; a failed insert means a name was already used lower
        // down.
        for (const TypeInfo* b = t; b; b = b->base) {
            for (const FieldInfo& f : b->fields)
                EXPECT_TRUE(fields.insert(f.name).second) << t->name << ": field " << f.name << " again in " << b->name;
            for (const OpInfo& o : b->ops)
                EXPECT_TRUE(ops.insert(o.name).second)
                    << t->name << ": operation " << o.name << " again in " << b->name;
        }
        // A type without a factory cannot be built, so only its names are checked.
        if (!t->create) continue;
        Component* c = holder->addComponent(*t);
        ASSERT_NE(c, nullptr) << t->name;
        // Compares addresses: the component must report this very entry, not one that merely has
        // the same name.
        EXPECT_EQ(&c->typeInfo(), t) << t->name << " builds another class";
    }
    // The loop would also pass over a registry with types missing, so a few known names are
    // required outright.
    for (const char* name : {"RegThing", "UIButton", "Rigidbody", "Animator", "AudioSource", "MeshRenderer"})
        EXPECT_TRUE(seen.count(name)) << name << " is not registered";
}

TEST(Math, YawTurnsForwardTowardsPlusX) {
    Vec3 f = quatFromEuler({0, 90, 0}) * kForward;
    EXPECT_NEAR(f.x, 1, 1e-6);
    EXPECT_NEAR(f.z, 0, 1e-6);
    Vec3 g = quatFromEuler({0, 30, 0}) * kForward;
    // At yaw 30 forward is (sin 30, 0, cos 30), about (0.5, 0, 0.866). An angle off the axes also
    // catches swapped sine and cosine.
    EXPECT_NEAR(g.x, std::sin(glm::radians(30.0f)), 1e-6);
    EXPECT_NEAR(g.z, std::cos(glm::radians(30.0f)), 1e-6);
}

TEST(Math, EulerRoundTripsIntoZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},           {{10, 20, 30}, {10, 20, 30}},   {{0, -90, 0}, {0, 270, 0}},
        {{-10, 370, -5}, {350, 10, 355}}, {{45, 180, 90}, {45, 180, 90}}, {{80, 0, 0}, {80, 0, 0}},
    };
    for (auto& c : cases) {
        Vec3 e = eulerFromQuat(quatFromEuler(c.in));
        for (int i = 0; i < 3; ++i) {
            // Measures the distance around the circle: 359.9999 against an expected 0 differs by
            // 0.0001, not by almost a full turn. The range from 0 up to but not including 360 is
            // checked separately.
            float d = std::fmod(std::abs(e[i] - c.out[i]), 360.0f);
            EXPECT_LT(std::min(d, 360.0f - d), 1e-3) << c.in.x << "," << c.in.y << "," << c.in.z << " axis " << i;
            EXPECT_GE(e[i], 0);
            EXPECT_LT(e[i], 360);
        }
    }
    // Roll about z comes first, yaw last.
    Quat q = quatFromEuler({0, 90, 90});
    Vec3 up = q * kUp;  // z-roll 90 turns up into -x; yaw 90 turns -x into +z
    // In the opposite order yaw would leave up unchanged and the roll would then end at -x, giving
    // z = 0.
    EXPECT_NEAR(up.z, 1, 1e-5);
}

TEST(RandomSource, InclusiveRangesAndRepeatableSequences) {
    Random a(42), b(42), c(43);
    std::set<int> seen;
    bool differs = false;
    for (int i = 0; i < 2000; ++i) {
        int x = a.range(1, 6);
        EXPECT_EQ(x, b.range(1, 6));
        // One mismatch is enough, because two different sequences of six values often agree by
        // chance. The draw from c happens on every pass, which keeps all three generators in step.
        differs |= x != c.range(1, 6);
        EXPECT_GE(x, 1);
        EXPECT_LE(x, 6);
        seen.insert(x);
    }
    EXPECT_EQ(seen.size(), 6u) << "both ends are reachable";
    EXPECT_TRUE(differs);
    // A range of one value is allowed and returns it.
    EXPECT_EQ(a.range(5, 5), 5);
    // Bounds given in reverse still yield a value between them.
    int y = a.range(3, -3);
    EXPECT_TRUE(y >= -3 && y <= 3);
    // Float bounds select another overload, which draws fractions instead of whole numbers.
    float f = a.range(2.0f, 3.0f);
    EXPECT_TRUE(f >= 2.0f && f <= 3.0f);
}

}  // namespace
