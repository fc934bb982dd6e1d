#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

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
