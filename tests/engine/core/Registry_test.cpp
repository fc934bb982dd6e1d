#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace pb;

enum class RegMood { Calm, Wild, Sleepy = 7 };
PB_ENUM(RegMood, {{"Calm", RegMood::Calm}, {"Wild", RegMood::Wild}, {"Sleepy", RegMood::Sleepy}});

class RegBase : public Component {
    PB_COMPONENT(RegBase)
public:
    int hp = 10;
    static void reflect(TypeBuilder<RegBase>& t) { t.field("hp", &RegBase::hp).op("heal", &RegBase::heal); }
    void heal(int n) { hp += n; }
};
PB_REGISTER(RegBase);

class RegThing : public RegBase {
    PB_COMPONENT(RegThing)
public:
    RegMood mood = RegMood::Calm;
    std::vector<Ref<RegBase>> friends;
    static int population;
    static void reflect(TypeBuilder<RegThing>& t) {
        t.base<RegBase>()
            .field("mood", &RegThing::mood)
            .field("friends", &RegThing::friends)
            .staticField("population", &RegThing::population);
    }
};
int RegThing::population = 0;
PB_REGISTER(RegThing);

// Two classes claiming one name; only the death test below ever registers them.
namespace reg_one {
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
    EXPECT_FALSE(typeOf<RegBase>().isA(*t));
    ASSERT_NE(t->field("hp"), nullptr) << "inherited fields are found";
    ASSERT_NE(t->op("heal"), nullptr);
    EXPECT_EQ(t->op("heal")->arg, Kind::Int);
    EXPECT_EQ(t->field("friends")->type.describe(), "an array of a reference to RegBase");
    EXPECT_EQ(t->field("mood")->type.describe(), "one of Calm, Wild, Sleepy");

    Engine engine;
    GameObject* g = engine.createObject("G");
    auto* thing = static_cast<RegThing*>(g->addComponent(*t));
    EXPECT_TRUE(t->field("mood")->set(*thing, Value("Sleepy")));
    EXPECT_EQ(thing->mood, RegMood::Sleepy);
    EXPECT_FALSE(t->field("mood")->set(*thing, Value("Grumpy")));
    EXPECT_EQ(t->field("mood")->get(*thing).toInt(), 7);

    EXPECT_TRUE(t->field("friends")->set(*thing, Value(ValueArray{Value(static_cast<Component*>(thing)), Value()})));
    ASSERT_EQ(thing->friends.size(), 2u);
    EXPECT_EQ(thing->friends[0].get(), thing);
    EXPECT_FALSE(thing->friends[1]);

    const FieldInfo* pop = t->field("population");
    ASSERT_TRUE(pop && pop->isStatic);
    pop->set(*thing, Value(5));
    EXPECT_EQ(RegThing::population, 5);

    thing->call("heal", Value(2.9f));  // floats truncate into int parameters
    EXPECT_EQ(thing->hp, 12);
    EXPECT_FALSE(t->field("hp")->set(*thing, Value("many")));
}

TEST(Registry, TwoClassesOfOneNameAreKeptApartAndReported) {
    struct Other {};
    Registry r;
    TypeInfo& first = r.add("Twin", typeid(reg_one::Twin));
    EXPECT_EQ(&r.add("Twin", typeid(reg_one::Twin)), &first) << "one class asking again gets its entry";
    EXPECT_TRUE(r.clashes().empty());
    first.fields.push_back(FieldInfo{"mine", {}, false, {}, {}});

    TypeInfo& second = r.add("Twin", typeid(reg_two::Twin));
    EXPECT_NE(&second, &first);
    EXPECT_TRUE(second.fields.empty()) << "the second class does not merge into the first";
    EXPECT_EQ(second.cppType, std::type_index(typeid(reg_two::Twin)));
    EXPECT_EQ(r.find("Twin"), &first);
    EXPECT_EQ(&r.add("Twin", typeid(reg_two::Twin)), &second);
    r.add("Twin", typeid(Other));
    r.add("Single", typeid(Other));

    EXPECT_THAT(r.clashes(),
                testing::ElementsAre(testing::HasSubstr("component type \"Twin\" is registered by two classes: reg_one::Twin and reg_two::Twin"),
                                     testing::HasSubstr("reg_one::Twin and ")));
    EXPECT_EQ(r.all().size(), 2u);
}

TEST(RegistryDeathTest, AnEngineRefusesToStartWithTwoClassesOfOneName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
    holder->setActive(false);  // built, never woken
    std::set<std::string> seen;
    for (const TypeInfo* t : Registry::instance().all()) {
        seen.insert(t->name);
        EXPECT_EQ(Registry::instance().find(t->name), t);
        std::set<std::string> fields, ops;
        for (const TypeInfo* b = t; b; b = b->base) {
            for (const FieldInfo& f : b->fields)
                EXPECT_TRUE(fields.insert(f.name).second) << t->name << ": field " << f.name << " again in " << b->name;
            for (const OpInfo& o : b->ops)
                EXPECT_TRUE(ops.insert(o.name).second) << t->name << ": operation " << o.name << " again in " << b->name;
        }
        if (!t->create) continue;
        Component* c = holder->addComponent(*t);
        ASSERT_NE(c, nullptr) << t->name;
        EXPECT_EQ(&c->typeInfo(), t) << t->name << " builds another class";
    }
    for (const char* name : {"RegThing", "UIButton", "Rigidbody", "Animator", "AudioSource", "MeshRenderer"})
        EXPECT_TRUE(seen.count(name)) << name << " is not registered";
}

TEST(Math, YawTurnsForwardTowardsPlusX) {
    Vec3 f = quatFromEuler({0, 90, 0}) * kForward;
    EXPECT_NEAR(f.x, 1, 1e-6);
    EXPECT_NEAR(f.z, 0, 1e-6);
    Vec3 g = quatFromEuler({0, 30, 0}) * kForward;
    EXPECT_NEAR(g.x, std::sin(glm::radians(30.0f)), 1e-6);
    EXPECT_NEAR(g.z, std::cos(glm::radians(30.0f)), 1e-6);
}

TEST(Math, EulerRoundTripsIntoZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},        {{10, 20, 30}, {10, 20, 30}},   {{0, -90, 0}, {0, 270, 0}},
        {{-10, 370, -5}, {350, 10, 355}}, {{45, 180, 90}, {45, 180, 90}}, {{80, 0, 0}, {80, 0, 0}},
    };
    for (auto& c : cases) {
        Vec3 e = eulerFromQuat(quatFromEuler(c.in));
        for (int i = 0; i < 3; ++i) {
            float d = std::fmod(std::abs(e[i] - c.out[i]), 360.0f);
            EXPECT_LT(std::min(d, 360.0f - d), 1e-3) << c.in.x << "," << c.in.y << "," << c.in.z << " axis " << i;
            EXPECT_GE(e[i], 0);
            EXPECT_LT(e[i], 360);
        }
    }
    // Roll about z comes first, yaw last.
    Quat q = quatFromEuler({0, 90, 90});
    Vec3 up = q * kUp;  // z-roll 90 turns up into -x; yaw 90 turns -x into +z
    EXPECT_NEAR(up.z, 1, 1e-5);
}

TEST(RandomSource, InclusiveRangesAndRepeatableSequences) {
    Random a(42), b(42), c(43);
    std::set<int> seen;
    bool differs = false;
    for (int i = 0; i < 2000; ++i) {
        int x = a.range(1, 6);
        EXPECT_EQ(x, b.range(1, 6));
        differs |= x != c.range(1, 6);
        EXPECT_GE(x, 1);
        EXPECT_LE(x, 6);
        seen.insert(x);
    }
    EXPECT_EQ(seen.size(), 6u) << "both ends are reachable";
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.range(5, 5), 5);
    int y = a.range(3, -3);
    EXPECT_TRUE(y >= -3 && y <= 3);
    float f = a.range(2.0f, 3.0f);
    EXPECT_TRUE(f >= 2.0f && f <= 3.0f);
}

}  // namespace
