// The joystick kit: axes from keys, drags and scripts times the speed, clamped; turning of the
// turn target; drag bindings; the jump button's hold and release bindings.
#include "UiTestTarget.h"

#include "QuietLog.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/JoystickKit.h"
#include "engine/ui/JumpButton.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

using Calls = std::vector<std::string>;

constexpr std::string_view kRig = R"({"objects": [
  {"name": "Pet", "components": [{"type": "UiTestTarget"}]},
  {"name": "Rig", "children": [
    {"name": "Stick", "components": [{"type": "Joystick", "rect": [100, 400, 200, 200], "turnTarget": "@/Pet",
        "turnRate": 90,
        "onDragStart": [{"target": "@/Pet", "component": "UiTestTarget", "operation": "mark", "argument": "start"}],
        "onDragEnd": [{"target": "@/Pet", "component": "UiTestTarget", "operation": "mark", "argument": "end"}]}]},
    {"name": "Jump", "components": [{"type": "JumpButton", "rect": [1100, 500, 120, 120],
        "onHold": [{"target": "@/Pet", "component": "UiTestTarget", "operation": "mark", "argument": "hold"}],
        "onRelease": [{"target": "@/Pet", "component": "UiTestTarget", "operation": "mark", "argument": "jump"}]}]}
  ]}
]})";

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        uiTestCalls().clear();
        ASSERT_EQ(loadUiScene(engine, kRig), "");
        stick = engine.findByPath("/Rig/Stick")->getComponent<Joystick>();
        jump = engine.findByPath("/Rig/Jump")->getComponent<JumpButton>();
        frame();
    }
    pbtest::QuietLog quiet_;
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    void keys(std::initializer_list<Key> ks, bool down) {
        for (Key k : ks) feed.key(k, down);
    }

    Engine engine;
    InputFeed& feed = engine.module<Input>().feed();
    JoystickKit& kit = engine.module<JoystickKit>();
    Joystick* stick = nullptr;
    JumpButton* jump = nullptr;
};

TEST_F(JoystickTest, AxesAreTheRawInputTimesTheSpeedClamped) {
    struct Row {
        std::vector<Key> keys;
        float heldVertical, heldHorizontal;
        float verticalSpeed, horizontalSpeed;
        float vertical, horizontal;
    };
    const std::vector<Row> rows = {
        {{Key::W}, 0, 0, 1, 1, 1, 0},         {{Key::S}, 0, 0, 0.5f, 1, -0.5f, 0},
        {{Key::Up}, 0, 0, 1.2f, 1, 1, 0},     {{Key::Down, Key::A}, 0, 0, 1, 0.25f, -1, -0.25f},
        {{Key::W, Key::S}, 0, 0, 1, 1, 0, 0}, {{Key::D}, 0, 0, 1, 90, 0, 1},
        {{Key::Left}, 0, 0, 1, 1, 0, -1},     {{}, 0.5f, -0.4f, 1.3f, 2, 0.65f, -0.8f},
        {{Key::W}, 0.5f, 0, 1, 1, 1, 0},      {{Key::W, Key::D}, 0, 0, 0, 0, 0, 0},  // a speed of 0 freezes the axis
    };
    for (const Row& r : rows) {
        keys({Key::W, Key::S, Key::Up, Key::Down, Key::A, Key::D, Key::Left, Key::Right}, false);
        for (Key k : r.keys) feed.key(k, true);
        kit.setHeldAxis(JoystickAxis::Vertical, r.heldVertical);
        kit.setHeldAxis(JoystickAxis::Horizontal, r.heldHorizontal);
        stick->verticalSpeed = r.verticalSpeed;
        stick->horizontalSpeed = r.horizontalSpeed;
        frame();
        EXPECT_NEAR(Joystick::axis("Vertical"), r.vertical, 1e-6f) << testing::PrintToString(r.keys);
        EXPECT_NEAR(Joystick::axis("Horizontal"), r.horizontal, 1e-6f) << testing::PrintToString(r.keys);
    }
    EXPECT_EQ(Joystick::axis("Sideways"), 0);
}

TEST_F(JoystickTest, OnlyAnActiveStickIsRead) {
    kit.setHeldAxis(JoystickAxis::Vertical, 0.5f);
    frame();
    EXPECT_FLOAT_EQ(Joystick::axis(engine, "Vertical"), 0.5f);
    GameObject* holder = stick->gameObject();
    holder->setActive(false);
    EXPECT_EQ(kit.first(), nullptr);
    EXPECT_EQ(Joystick::axis(engine, "Vertical"), 0);
    holder->setActive(true);
    frame();
    EXPECT_FLOAT_EQ(Joystick::axis(engine, "Vertical"), 0.5f);
}

TEST_F(JoystickTest, TheSidewaysAxisTurnsTheTargetAboutY) {
    Transform& pet = engine.findByPath("/Pet")->transform();
    kit.setHeldAxis(JoystickAxis::Horizontal, 0.5f);
    frame(30);  // the held value applies from the first of them: 30 x 90 x 0.5 / 60
    EXPECT_NEAR(pet.eulerAngles().y, 22.5f, 1e-3f);
    EXPECT_NEAR(pet.eulerAngles().x, 0, 1e-3f);
    kit.setHeldAxis(JoystickAxis::Horizontal, -1);
    frame(60);
    EXPECT_NEAR(pet.eulerAngles().y, 360 - 67.5f, 1e-3f);
    stick->horizontalSpeed = 0;
    frame(10);
    EXPECT_NEAR(pet.eulerAngles().y, 360 - 67.5f, 1e-3f);
}

TEST_F(JoystickTest, DragsFireStartOnceAndEndWhenTheLastSourceLetsGo) {
    // A pointer drag from the stick's centre (200, 500), 50 px right and up: half deflection.
    feed.pointerMove({200, 500});
    feed.pointerButton(0, true);
    frame();
    EXPECT_TRUE(stick->dragging());
    feed.pointerMove({250, 450});
    frame();
    EXPECT_FLOAT_EQ(stick->axisValue(JoystickAxis::Horizontal), 0.5f);
    EXPECT_FLOAT_EQ(stick->axisValue(JoystickAxis::Vertical), 0.5f);
    feed.pointerButton(0, false);
    frame();
    EXPECT_FALSE(stick->dragging());
    EXPECT_EQ(stick->axisValue(JoystickAxis::Vertical), 0);

    // A press outside the stick is no drag.
    feed.pointerMove({700, 100});
    feed.pointerButton(0, true);
    frame();
    feed.pointerButton(0, false);
    frame();
    EXPECT_EQ(uiTestCalls(), (Calls{"Pet.mark:start", "Pet.mark:end"}));
    uiTestCalls().clear();

    // A movement key drags too; a script's drag on top starts nothing new, and the end waits
    // for both.
    feed.key(Key::W, true);
    frame();
    stick->beginDrag();
    feed.key(Key::W, false);
    frame();
    EXPECT_EQ(uiTestCalls(), (Calls{"Pet.mark:start"}));
    stick->endDrag();
    EXPECT_EQ(uiTestCalls(), (Calls{"Pet.mark:start", "Pet.mark:end"}));
}

TEST_F(JoystickTest, JumpHoldsEveryFrameAndReleasesOnce) {
    jump->hold();
    frame(3);
    EXPECT_TRUE(jump->isHeld());
    jump->release();
    frame(3);
    EXPECT_FALSE(jump->isHeld());
    EXPECT_EQ(uiTestCalls(), (Calls{"Pet.mark:hold", "Pet.mark:hold", "Pet.mark:hold", "Pet.mark:jump"}));
    uiTestCalls().clear();

    // Space: held for two frames, then a tap within one frame still holds once and releases.
    feed.key(Key::Space, true);
    frame(2);
    feed.key(Key::Space, false);
    frame();
    feed.key(Key::Space, true);
    feed.key(Key::Space, false);
    frame(2);
    EXPECT_EQ(uiTestCalls(),
              (Calls{"Pet.mark:hold", "Pet.mark:hold", "Pet.mark:jump", "Pet.mark:hold", "Pet.mark:jump"}));
    uiTestCalls().clear();

    // The pointer on the button's rectangle.
    feed.pointerMove({1150, 550});
    feed.pointerButton(0, true);
    frame();
    feed.pointerButton(0, false);
    frame();
    EXPECT_EQ(uiTestCalls(), (Calls{"Pet.mark:hold", "Pet.mark:jump"}));
}

TEST_F(JoystickTest, OneFingerSteersWhileAnotherHoldsTheJumpButton) {
    // A finger down on the stick's centre, then 50 px right: half deflection, one drag start.
    feed.touch(1, {200, 500}, TouchPhase::Began);
    frame();
    EXPECT_EQ(stick->dragTouch(), 1);
    feed.touch(1, {250, 500}, TouchPhase::Moved);
    frame();
    EXPECT_FLOAT_EQ(stick->axisValue(JoystickAxis::Horizontal), 0.5f);
    // A second finger on the jump button holds it; the stick keeps its own finger.
    feed.touch(2, {1150, 550}, TouchPhase::Began);
    frame(2);
    EXPECT_TRUE(jump->isHeld());
    EXPECT_FLOAT_EQ(stick->axisValue(JoystickAxis::Horizontal), 0.5f);
    // A third finger landing on the stick does not take it over.
    feed.touch(3, {100, 400}, TouchPhase::Began);
    frame();
    EXPECT_FLOAT_EQ(stick->axisValue(JoystickAxis::Horizontal), 0.5f);
    feed.touch(2, {1150, 550}, TouchPhase::Ended);
    frame();
    EXPECT_FALSE(jump->isHeld());
    feed.touch(1, {250, 500}, TouchPhase::Ended);
    frame();
    EXPECT_FALSE(stick->dragging());
    EXPECT_EQ(stick->axisValue(JoystickAxis::Horizontal), 0);
    EXPECT_EQ(uiTestCalls(), (Calls{"Pet.mark:start", "Pet.mark:hold", "Pet.mark:hold", "Pet.mark:hold",
                                    "Pet.mark:jump", "Pet.mark:end"}));
    uiTestCalls().clear();

    // A finger that also drives the pointer (a window's first finger) steers once, not twice.
    feed.pointerMove({200, 500});
    feed.pointerButton(0, true);
    feed.touch(4, {200, 500}, TouchPhase::Began);
    frame();
    feed.pointerMove({250, 500});
    feed.touch(4, {250, 500}, TouchPhase::Moved);
    frame();
    EXPECT_FLOAT_EQ(stick->axisValue(JoystickAxis::Horizontal), 0.5f);
    EXPECT_EQ(stick->dragTouch(), 0) << "the pointer steers";
    // A finger that began beside the stick and slides onto it does not steer.
    feed.pointerButton(0, false);
    feed.touch(4, {250, 500}, TouchPhase::Ended);
    feed.touch(5, {700, 500}, TouchPhase::Began);
    frame();
    feed.touch(5, {200, 500}, TouchPhase::Moved);
    frame();
    EXPECT_FALSE(stick->dragging());
    EXPECT_EQ(uiTestCalls(), (Calls{"Pet.mark:start", "Pet.mark:end"}));
}

}  // namespace
