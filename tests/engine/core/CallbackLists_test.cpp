// The engine calls each frame callback only on the components whose type overrides it, and a
// transform's change stamp marks what a write moved: the transform and everything under it.
#include "TestComponents.h"

#include "QuietLog.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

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
class NoFrames : public Component {
    PB_COMPONENT(NoFrames)
public:
    void start() override { events().push_back(name() + ".start"); }
};

}  // namespace pbtest

namespace {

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
    EXPECT_EQ(events(), (std::vector<std::string>{"A.update", "C.update", "A.gui"}));
    // Destroyed ones leave their lists, and many destructions (which compact the lists) keep
    // the order of those left.
    for (int i = 0; i < 600; ++i) engine.createObject("X")->addComponent<UpdateOnly>();
    frame();
    for (GameObject* g : engine.allObjects())
        if (g->name() == "X" || g == a) engine.destroy(g);
    frame();
    GameObject* d = engine.createObject("D");
    d->addComponent<InheritsBoth>();
    frame();
    events().clear();
    frame();
    EXPECT_EQ(events(), (std::vector<std::string>{"C.update", "D.update", "D.gui"}));
}

TEST_F(CallbackListTest, ATrackedTypeIsFoundAsAmongAllComponents) {
    auto names = [&] {
        std::vector<std::string> out;
        for (Component* c : engine.findObjectsOfType(typeOf<UpdateOnly>())) out.push_back(c->name());
        return out;
    };
    engine.createObject("A")->addComponent<UpdateOnly>();
    engine.createObject("B")->addComponent<NoFrames>();
    GameObject* c = engine.createObject("C");
    c->addComponent<UpdateOnly>();
    ASSERT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    engine.trackType(typeOf<UpdateOnly>());
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    engine.createObject("D")->addComponent<UpdateOnly>();
    GameObject* e = engine.createObject("E");
    e->addComponent<UpdateOnly>();
    e->setActive(false);  // inactive ones are not found, and are again once active
    engine.destroy(c);
    frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "D"}));
    e->setActive(true);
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
    const uint64_t seen = Transform::changeClock();
    GetParam().write(mid->transform());
    EXPECT_GT(mid->transform().changeStamp(), seen);
    EXPECT_GT(leaf->transform().changeStamp(), seen);
    EXPECT_LE(root->transform().changeStamp(), seen);
    EXPECT_LE(sibling->transform().changeStamp(), seen);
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

}  // namespace
