// The engine calls each frame callback only on the components whose type overrides it, and a
// transform's change stamp marks what a write moved: the transform and everything under it.
#include "TestComponents.h"

#include "QuietLog.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace pb;
using namespace pbtest;

namespace pbtest {

// Overrides update only; its subclass adds onGUI, and the next one nothing of its own.
class UpdateOnly : public Component {
    PB_COMPONENT(UpdateOnly)
public:
    void update() override { events().push_back(name() + ".update"); }
};
class UpdateAndGui : public UpdateOnly {
    PB_COMPONENT(UpdateAndGui)
public:
    void onGUI() override { events().push_back(name() + ".gui"); }
};
class InheritsBoth : public UpdateAndGui {
    PB_COMPONENT(InheritsBoth)
};
// Overrides start alone, which has no bit among the frame callbacks, so its expected value is 0.
class NoFrames : public Component {
    PB_COMPONENT(NoFrames)
public:
    void start() override { events().push_back(name() + ".start"); }
};

}  // namespace pbtest

namespace {

// One type with the bits lifecycleHooksOf gave for it. Bits add up: UpdateAndGui has update 2 and
// onGUI 8, so 10, the inherited update counting like its own; InheritsBoth overrides nothing and
// is 10 as well; CoreRecorder's 7 is 1 + 2 + 4, without onGUI.
struct HookCase {
    const char* name;
    uint8_t hooks;
    uint8_t expected;  // fixedUpdate 1, update 2, lateUpdate 4, onGUI 8
};

class HookTest : public ::testing::TestWithParam<HookCase> {};

TEST_P(HookTest, ATypeNamesTheCallbacksItOverrides) { EXPECT_EQ(GetParam().hooks, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Types, HookTest,
                         ::testing::Values(HookCase{"UpdateOnly", lifecycleHooksOf<UpdateOnly>(), 2},
                                           HookCase{"UpdateAndGui", lifecycleHooksOf<UpdateAndGui>(), 10},
                                           HookCase{"InheritsBoth", lifecycleHooksOf<InheritsBoth>(), 10},
                                           HookCase{"NoFrames", lifecycleHooksOf<NoFrames>(), 0},
                                           HookCase{"CoreRecorder", lifecycleHooksOf<CoreRecorder>(), 7}),
                         [](const auto& info) { return std::string(info.param.name); });

class CallbackListTest : public ::testing::Test {
protected:
    // events() is one list shared by the tests, so what an earlier test recorded has to go first.
    void SetUp() override { events().clear(); }
    QuietLog quiet_;
    Engine engine;
    void frame() { engine.frame(1.0 / 60); }
};

TEST_F(CallbackListTest, EachCallbackReachesItsComponentsInCreationOrderAndNoneAfterDestroy) {
    GameObject* a = engine.createObject("A");
    a->addComponent<UpdateAndGui>();
    GameObject* b = engine.createObject("B");
    b->addComponent<NoFrames>();
    GameObject* c = engine.createObject("C");
    c->addComponent<UpdateOnly>();
    frame();  // starts
    events().clear();
    frame();
    // All updates come before the first onGUI, so A, which is in both lists, appears at each end.
    // B is in neither: its start was recorded in the frame cleared above.
    EXPECT_EQ(events(), (std::vector<std::string>{"A.update", "C.update", "A.gui"}));
    // Destroyed ones leave their lists, and many destructions (which compact the lists) keep
    // the order of those left.
    for (int i = 0; i < 600; ++i) engine.createObject("X")->addComponent<UpdateOnly>();
    frame();
    for (GameObject* g : engine.allObjects())
        if (g->name() == "X" || g == a) engine.destroy(g);
    frame();
    // D is created after the mass destruction and has to land behind C. Its type overrides nothing
    // itself, so its two events come from the inherited callbacks.
    GameObject* d = engine.createObject("D");
    d->addComponent<InheritsBoth>();
    frame();
    events().clear();
    frame();
    EXPECT_EQ(events(), (std::vector<std::string>{"C.update", "D.update", "D.gui"}));
}

TEST_F(CallbackListTest, ATrackedTypeIsFoundAsAmongAllComponents) {
    std::vector<Component*> kept;  // refilled on every look, as a per-frame reader keeps it
    // Looks the type up through both overloads, the returned list and the refilled one, checks
    // that they agree and returns the names. Since kept lives outside the lambda, a refill that
    // forgot to clear it would show up on the second look.
    auto names = [&] {
        std::vector<std::string> out;
        for (Component* c : engine.findObjectsOfType(typeOf<UpdateOnly>())) out.push_back(c->name());
        engine.findObjectsOfType(typeOf<UpdateOnly>(), kept);
        std::vector<std::string> refilled;
        for (Component* c : kept) refilled.push_back(c->name());
        EXPECT_EQ(refilled, out) << "a kept list holds what a fresh one does, nothing from the last look";
        return out;
    };
    engine.createObject("A")->addComponent<UpdateOnly>();
    engine.createObject("B")->addComponent<NoFrames>();
    GameObject* c = engine.createObject("C");
    c->addComponent<UpdateOnly>();
    // The answer before tracking starts is the baseline; the same list is expected right after
    // trackType, so tracking must take in components that already exist.
    ASSERT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    engine.trackType(typeOf<UpdateOnly>());
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    engine.createObject("D")->addComponent<UpdateOnly>();
    GameObject* e = engine.createObject("E");
    e->addComponent<UpdateOnly>();
    e->setActive(false);  // inactive ones are not found, and are again once active
    engine.destroy(c);
    // Carries out the destruction of C; E stays alive but inactive, so A and D are what is left to
    // find.
    frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "D"}));
    e->setActive(true);
    // No frame runs between setActive and this look, so the change has to show at once, with E in
    // its creation order.
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "D", "E"}));
}

struct StampCase {
    const char* name;
    void (*write)(Transform&);
};

class StampTest : public ::testing::TestWithParam<StampCase> {
protected:
    QuietLog quiet_;
    Engine engine;
};

TEST_P(StampTest, AWriteStampsTheTransformAndWhatIsUnderItOnly) {
    GameObject* root = engine.createObject("Root");
    GameObject* mid = engine.createObject("Mid", root);
    GameObject* leaf = engine.createObject("Leaf", mid);
    GameObject* sibling = engine.createObject("Sibling", root);
    // Read after the objects are made, so the stamps they got on creation are not above it. The
    // clock is static: it belongs to no single engine.
    const uint64_t seen = Transform::changeClock();
    GetParam().write(mid->transform());
    EXPECT_GT(mid->transform().changeStamp(), seen);
    EXPECT_GT(leaf->transform().changeStamp(), seen);
    EXPECT_LE(root->transform().changeStamp(), seen);
    EXPECT_LE(sibling->transform().changeStamp(), seen);
    // No stamp may run ahead of the clock, or a reader that stores the clock as its last look
    // would see the same change twice.
    EXPECT_LE(mid->transform().changeStamp(), Transform::changeClock());
}

INSTANTIATE_TEST_SUITE_P(
    Writes, StampTest,
    ::testing::Values(StampCase{"LocalPosition", [](Transform& t) { t.setLocalPosition(Vec3(1, 0, 0)); }},
                      StampCase{"LocalRotation", [](Transform& t) { t.setLocalEulerAngles(Vec3(0, 30, 0)); }},
                      StampCase{"LocalScale", [](Transform& t) { t.setLocalScale(Vec3(2)); }},
                      StampCase{"Position", [](Transform& t) { t.setPosition(Vec3(0, 2, 0)); }},
                      StampCase{"Rotation", [](Transform& t) { t.setRotation(quatFromEuler(Vec3(10, 0, 0))); }},
                      StampCase{"Translate", [](Transform& t) { t.translate(Vec3(0, 0, 1)); }},
                      StampCase{"Rotate", [](Transform& t) { t.rotate(Vec3(0, 5, 0)); }},
                      StampCase{"LookAt", [](Transform& t) { t.lookAt(Vec3(5, 0, 5)); }},
                      StampCase{"Reparent", [](Transform& t) { t.setParent(nullptr); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes and looks in turn: each look must find changed exactly what was written (or had an
// ancestor written) since the look before, however many writes came in between.
struct LookCase {
    const char* name;
    std::vector<std::string> steps;                 // "write X", "move X under Y", or "look": then `changed` is checked
    std::vector<std::vector<std::string>> changed;  // at each look, what reads as changed
};

class StampLookTest : public ::testing::TestWithParam<LookCase> {
protected:
    QuietLog quiet_;
    Engine engine;
};

TEST_P(StampLookTest, EachLookSeesWhatMovedSinceThePreviousOne) {
    std::map<std::string, GameObject*> objects;
    objects["Root"] = engine.createObject("Root");
    objects["Mid"] = engine.createObject("Mid", objects["Root"]);
    objects["Leaf"] = engine.createObject("Leaf", objects["Mid"]);
    objects["Other"] = engine.createObject("Other");
    // Taken after the four objects exist, so that their creation does not read as a change at the
    // first look.
    uint64_t last = Transform::changeClock();
    size_t looks = 0;
    float x = 0;
    for (const std::string& step : GetParam().steps) {
        if (step.rfind("write ", 0) == 0) {
            // x grows with each write, so no write repeats the position set before it.
            objects.at(step.substr(6))->transform().setLocalPosition(Vec3(x += 1, 0, 0));
        } else if (step.rfind("move ", 0) == 0) {
            // For "move Leaf under Other" under is 9: substr(5, 4) gives Leaf and substr(16) gives
            // Other.
            const size_t under = step.find(" under ");
            objects.at(step.substr(5, under - 5))
                ->transform()
                .setParent(&objects.at(step.substr(under + 7))->transform());
        } else {
            // Ends the test when a case has more looks than expected lists, before the index below
            // runs past the end. The check after the loop catches too few looks.
            ASSERT_LT(looks, GetParam().changed.size());
            const std::vector<std::string>& want = GetParam().changed[looks++];
            // Goes through the four objects and not just the wanted ones, so one stamped without
            // cause fails too.
            for (const auto& [name, g] : objects) {
                const bool expected = std::find(want.begin(), want.end(), name) != want.end();
                EXPECT_EQ(g->transform().changeStamp() > last, expected) << name << " at look " << looks;
            }
            // From here a stamp equal to the clock counts as seen, since the test above asks for
            // greater. That is why the second of two looks in a row expects an empty list.
            last = Transform::changeClock();
        }
    }
    EXPECT_EQ(looks, GetParam().changed.size());
}

// After "move Leaf under Other", writing Other must reach Leaf while Mid, its old parent, stays
// unchanged. In the last case Other goes under Mid: the move marks Other alone, a write to Mid
// marks Mid, Leaf and Other, and a write to Root marks all four.
INSTANTIATE_TEST_SUITE_P(
    Sequences, StampLookTest,
    ::testing::Values(LookCase{"WrittenTwiceBetweenLooks",
                               {"write Mid", "write Mid", "look", "write Mid", "look", "look"},
                               {{"Mid", "Leaf"}, {"Mid", "Leaf"}, {}}},
                      LookCase{"ChildThenParent",
                               {"write Leaf", "write Root", "look", "write Root", "look"},
                               {{"Root", "Mid", "Leaf"}, {"Root", "Mid", "Leaf"}}},
                      LookCase{"ParentThenChild",
                               {"write Root", "write Leaf", "look", "write Leaf", "look"},
                               {{"Root", "Mid", "Leaf"}, {"Leaf"}}},
                      LookCase{"MovedUnderAWrittenParent",
                               {"write Other", "look", "write Leaf", "write Other", "move Leaf under Other", "look",
                                "write Other", "look"},
                               {{"Other"}, {"Other", "Leaf"}, {"Other", "Leaf"}}},
                      LookCase{"MovedThenItsNewParentWritten",
                               {"move Other under Mid", "look", "write Mid", "look", "write Root", "look"},
                               {{"Other"}, {"Mid", "Leaf", "Other"}, {"Root", "Mid", "Leaf", "Other"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
