// Widgets and their bindings: order, arguments, values handed on, vanished targets, bad
// bindings in scene files, pointer hits and the plain state a renderer reads.
#include "UiTestTarget.h"

#include "QuietLog.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/JumpButton.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

// Bindings held the ways a game component may hold them, with no check of its own: the scene
// builder finds them from the field types.
struct UiRelayStep {
    PB_STRUCT(UiRelayStep)
    std::string label;
    // A list inside a struct that itself sits in a list, so a load error has to name both indexes,
    // as in steps[1].calls[1].
    UIBindings calls;
    static void reflect(StructBuilder<UiRelayStep>& s) {
        s.member("label", &UiRelayStep::label).member("calls", &UiRelayStep::calls);
    }
};

}  // namespace

class UiTestRelay : public Component {
    PB_COMPONENT(UiTestRelay)
public:
    UIBinding first;
    std::vector<UiRelayStep> steps;
    static void reflect(TypeBuilder<UiTestRelay>& t) {
        t.field("first", &UiTestRelay::first).field("steps", &UiTestRelay::steps);
    }
};
PB_REGISTER(UiTestRelay);

namespace {

using Calls = std::vector<std::string>;

// Two targets and one widget on /Panel/W whose component is written by the test.
std::string panel(const std::string& widget) {
    // The widget must sit at /Panel/W because load() looks it up there and the expected messages
    // name that path. A and B are roots, so bindings reach them as @/A and @/B.
    return R"({"objects": [ {"name": "A", "components": [{"type": "UiTestTarget"}]},
                           {"name": "B", "components": [{"type": "UiTestTarget"}]},
                           {"name": "Panel", "children": [ {"name": "W", "components": [ )" +
           widget + R"( ]} ]} ]})";
}

// arg is pasted in as raw JSON, so a string must bring its own quotes, while a number such as 3
// goes in bare. An empty arg leaves the key out, which is how a binding without an argument is
// written.
std::string bind(const std::string& target, const std::string& op, const std::string& arg = "") {
    std::string out = R"({"target": ")" + target + R"(", "component": "UiTestTarget", "operation": ")" + op + "\"";
    if (!arg.empty()) out += R"(, "argument": )" + arg;
    return out + "}";
}

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log history and the call list outlive a test, so what an earlier one left there
        // would show up in the comparisons below.
        Log::instance().clearHistory();
        uiTestCalls().clear();
    }
    pbtest::QuietLog quiet_;

    // Loads the widget into the fixture's engine and finds it again by path. A load error marks
    // the test failed but does not stop it; the result is null when the object or the component is
    // missing.
    template <typename T>
    T* load(const std::string& widget) {
        std::string error = loadUiScene(engine, panel(widget));
        EXPECT_EQ(error, "");
        GameObject* w = engine.findByPath("/Panel/W");
        return w ? w->getComponent<T>() : nullptr;
    }

    Engine engine;
};

TEST_F(WidgetTest, ClickCallsEveryBindingInOrderWithItsArgument) {
    // The bindings cover a string, an int, no argument, an object reference, a whole number for a
    // float, and an int operation given nothing. That last one is still called, with 0, so the
    // list ends in B.add:0.
    auto* button = load<UIButton>(R"({"type": "UIButton", "rect": [20, 20, 160, 48], "onClick": [)" +
                                  bind("@/A", "mark", "\"pressed\"") + "," + bind("@/B", "add", "3") + "," +
                                  bind("@/A", "ping") + "," + bind("@/A", "follow", "\"@/B\"") + "," +
                                  bind("@/B", "level", "2") + "," + bind("@/B", "add") + "]}");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->click());
    EXPECT_EQ(uiTestCalls(), (Calls{"A.mark:pressed", "B.add:3", "A.ping", "A.follow:B", "B.level:2", "B.add:0"}));
    EXPECT_EQ(button->rect, (Rect{20, 20, 160, 48}));
}

TEST_F(WidgetTest, AButtonThatCannotBeUsedCallsNothing) {
    auto* button =
        load<UIButton>(R"({"type": "UIButton", "interactable": false, "onClick": [)" + bind("@/A", "ping") + "]}");
    EXPECT_FALSE(button->click());
    button->setInteractable(true);
    // Interactable is restored before the component is disabled, and the component before its
    // object is deactivated, so each refusal has just one cause.
    button->setEnabled(false);
    EXPECT_FALSE(button->click());
    button->setEnabled(true);
    button->gameObject()->setActive(false);
    EXPECT_FALSE(button->click());
    EXPECT_TRUE(uiTestCalls().empty());
}

TEST_F(WidgetTest, AClickSoundIsHeardOnEveryClickThatCountsOnly) {
    engine.module<AudioMixer>().defineClip("tick", 0.1f);
    auto* button =
        load<UIButton>(R"({"type": "UIButton", "clickSound": "tick", "onClick": [)" + bind("@/A", "ping") + "]}");
    ASSERT_NE(button, nullptr);
    // Counts the mixer's voices on this clip. No frame runs in this test, so a count that stays at
    // 1 means no further voice was started after the first click.
    auto ticks = [&] {
        int n = 0;
        for (const Voice& v : engine.module<AudioMixer>().voices()) n += v.clip == "tick";
        return n;
    };
    EXPECT_TRUE(button->click());
    EXPECT_EQ(ticks(), 1);
    button->setInteractable(false);
    EXPECT_FALSE(button->click());
    EXPECT_EQ(ticks(), 1) << "a button that cannot be used is silent";
    // A second button on the same object, with neither sound nor bindings: its click still counts
    // and returns true, but must not add a tick.
    auto* quiet = engine.findByPath("/Panel/W")->addComponent<UIButton>();
    EXPECT_TRUE(quiet->click());
    EXPECT_EQ(ticks(), 1) << "no sound unless one is named";
}

TEST_F(WidgetTest, ATargetDestroyedBeforeTheClickIsLoggedAndSkipped) {
    auto* button =
        load<UIButton>(R"({"type": "UIButton", "onClick": [)" + bind("@/A", "ping") + "," + bind("@/B", "ping") + "]}");
    engine.destroy(engine.findByPath("/A"));
    engine.frame(1.0 / 60);
    ASSERT_EQ(engine.findByPath("/A"), nullptr);
    // The click still returns true. A lost target skips only its own binding, and the log names
    // that binding by object, widget, field and index, while B is called as usual.
    EXPECT_TRUE(button->click());
    EXPECT_EQ(uiTestCalls(), (Calls{"B.ping"}));
    EXPECT_TRUE(Log::instance().contains(
        "/Panel/W: UIButton.onClick[0]: target of UiTestTarget.ping no longer exists; skipped"));
}

TEST_F(WidgetTest, SliderClampsAndHandsItsValueToFloatOperationsWithoutArgument) {
    // Three ways to meet the slider's value: level takes a float and has no argument, so it gets
    // the value; mark keeps its own argument; add takes an int, so it is called with 0 and not
    // with the slider's value.
    auto* slider = load<UISlider>(R"({"type": "UISlider", "value": 0.5, "onChange": [)" + bind("@/A", "level") + "," +
                                  bind("@/B", "mark", "\"moved\"") + "," + bind("@/B", "add") + "]}");
    slider->setValue(0.25f);
    EXPECT_EQ(uiTestCalls(), (Calls{"A.level:0.25", "B.mark:moved", "B.add:0"}));
    uiTestCalls().clear();
    slider->setValue(0.25f);  // no change, no calls
    EXPECT_TRUE(uiTestCalls().empty());
    // Values out of range are clamped before they are handed on: 7 arrives as 1 and -1 as 0. Each
    // result differs from the value before it, so each call fires the whole list once.
    slider->setValue(7);
    EXPECT_FLOAT_EQ(slider->value, 1);
    slider->setValue(-1);
    EXPECT_FLOAT_EQ(slider->value, 0);
    EXPECT_EQ(uiTestCalls(), (Calls{"A.level:1", "B.mark:moved", "B.add:0", "A.level:0", "B.mark:moved", "B.add:0"}));
}

TEST_F(WidgetTest, ToggleHandsItsValueToBoolOperations) {
    auto* toggle = load<UIToggle>(R"({"type": "UIToggle", "onChange": [)" + bind("@/A", "setOn") + "]}");
    toggle->toggle();
    toggle->setValue(true);  // unchanged
    toggle->toggle();
    EXPECT_EQ(uiTestCalls(), (Calls{"A.on:true", "A.on:false"}));
}

TEST_F(WidgetTest, APointerPressInsideTheAnchoredRectangleClicksOnce) {
    auto* button = load<UIButton>(R"({"type": "UIButton", "anchor": "BottomRight", "rect": [-100, -50, 80, 40],
        "onClick": [)" + bind("@/A", "ping") +
                                  "]}");
    // With BottomRight the rect's x and y count from that corner of the screen: 1280 - 100 = 1180
    // and 720 - 50 = 670. The button therefore covers x 1180 to 1260 and y 670 to 710.
    EXPECT_EQ(button->screenRect(), (Rect{1180, 670, 80, 40}));
    InputFeed& feed = engine.module<Input>().feed();
    feed.pointerMove({100, 100});
    feed.pointerButton(0, true);
    engine.frame(1.0 / 60);
    feed.pointerButton(0, false);
    // The first press, at (100, 100), was outside and must call nothing. The pointer moves in only
    // after the release, so this second press is a fresh one and not a held button dragged onto
    // the widget. Release, move and press all reach the same frame.
    feed.pointerMove({1200, 690});
    feed.pointerButton(0, true);
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60);  // still held: no second click
    EXPECT_EQ(uiTestCalls(), (Calls{"A.ping"}));
}

TEST_F(WidgetTest, BadBindingsFailTheLoadNamingFileObjectAndOperation) {
    struct Row {
        std::string widget;
        std::string error;
    };
    // Every expected message starts with this, and the rows hold the rest. A binding that reads
    // well but does not fit its target goes on as "UIButton: onClick[0]:", one refused earlier as
    // "UIButton.onClick[0]" with the member's name.
    const std::string at = "ui.json: /Panel/W: ";
    const std::vector<Row> rows = {
        {R"({"type": "UIButton", "onClick": [{"target": "@/A", "component": "Nope", "operation": "mark"}]})",
         "UIButton: onClick[0]: Nope.mark: unknown component type \"Nope\""},
        {R"({"type": "UIButton", "onClick": [)" + bind("@/A", "jump") + "]}",
         "UIButton: onClick[0]: UiTestTarget.jump: UiTestTarget has no operation \"jump\""},
        {R"({"type": "UIButton", "onClick": [)" + bind("@/A", "ping") + "," + bind("@/A", "add", "\"lots\"") + "]}",
         "UIButton: onClick[1]: UiTestTarget.add: takes int, got string \"lots\""},
        {R"({"type": "UIButton", "onClick": [)" + bind("@/A", "ping", "3") + "]}",
         "UIButton: onClick[0]: UiTestTarget.ping: takes no argument, got \"3\""},
        {R"({"type": "UIButton", "onClick": [)" + bind("@/A", "follow", "[1, 2, 3]") + "]}",
         "UIButton: onClick[0]: UiTestTarget.follow: takes object, got vector3 \"1,2,3\""},
        {R"({"type": "UIButton", "onClick": [{"component": "UiTestTarget", "operation": "ping"}]})",
         "UIButton: onClick[0]: UiTestTarget.ping: no target"},
        {R"({"type": "UISlider", "onChange": [)" + bind("@/A", "nudge") + "]}",
         "UISlider: onChange[0]: UiTestTarget.nudge: UiTestTarget has no operation \"nudge\""},
        {R"({"type": "UIToggle", "onChange": [)" + bind("@/A", "setOn", "\"yes\"") + "]}",
         "UIToggle: onChange[0]: UiTestTarget.setOn: takes bool, got string \"yes\""},
        {R"({"type": "JumpButton", "onHold": [)" + bind("@/A", "ping") + R"(], "onRelease": [)" + bind("@/B", "pong") +
             "]}",
         "JumpButton: onRelease[0]: UiTestTarget.pong: UiTestTarget has no operation \"pong\""},
        {R"({"type": "Joystick", "onDragEnd": [)" + bind("@/A", "level", "\"far\"") + "]}",
         "Joystick: onDragEnd[0]: UiTestTarget.level: takes float, got string \"far\""},
        {R"({"type": "UiTestRelay", "first": {"target": "@/A", "component": "UiTestTraget", "operation": "ping"}})",
         "UiTestRelay: first: UiTestTraget.ping: unknown component type \"UiTestTraget\""},
        {R"({"type": "UiTestRelay", "first": )" + bind("@/A", "ping") + R"(, "steps": [{"label": "ok", "calls": [)" +
             bind("@/A", "ping") + R"(]}, {"label": "bad", "calls": [)" + bind("@/A", "ping") + "," +
             bind("@/B", "follow", "true") + "]}]}",
         "UiTestRelay: steps[1].calls[1]: UiTestTarget.follow: takes object, got bool \"true\""},
        // Caught while reading the file, or when its references are resolved.
        {R"({"type": "UIButton", "onClick": [{"target": "@/A", "component": "UiTestTarget", "operaton": "ping"}]})",
         "UIButton.onClick[0].operaton: no such member (UIBinding has target, component, operation, argument)"},
        {R"({"type": "UIButton", "onClick": [)" + bind("@/Gone", "ping") + "]}",
         "UIButton.onClick[0].target: reference \"@/Gone\" resolves to nothing (expected an object reference)"},
        {R"({"type": "UIButton", "onClick": [)" + bind("@/A", "mark", "{\"x\": 1}") + "]}",
         "UIButton.onClick[0].argument: expected a value or a reference, got {...} (a bool, number, string, reference, "
         "[x, y] or [x, y, z])"},
    };
    for (const Row& row : rows) {
        // A new engine for each row, so that nothing a refused scene leaves behind can affect the
        // next message.
        Engine fresh;
        EXPECT_EQ(loadUiScene(fresh, panel(row.widget)), at + row.error) << row.widget;
    }
}

TEST_F(WidgetTest, SoundBindingsInAnyComponentLoad) {
    auto* relay = load<UiTestRelay>(R"({"type": "UiTestRelay", "first": )" + bind("@/A", "mark", "\"go\"") +
                                    R"(, "steps": [{"label": "one", "calls": [)" + bind("@/B", "add", "2") + "]}]}");
    ASSERT_NE(relay, nullptr);
    ASSERT_EQ(relay->steps.size(), 1u);
    // The relay does not fire its bindings itself, so the test does, wrapping the single one in a
    // list. The value handed on is empty; both bindings bring their own argument, and that is what
    // arrives.
    fireBindings({relay->first}, Value(), "relay");
    fireBindings(relay->steps[0].calls, Value(), "relay");
    EXPECT_EQ(uiTestCalls(), (Calls{"A.mark:go", "B.add:2"}));
}

TEST_F(WidgetTest, SpriteAndLabelKeepWhatARendererReads) {
    ASSERT_EQ(loadUiScene(engine, R"({"objects": [
        {"name": "Bar", "components": [{"type": "UISprite", "sprite": "Button Red A", "fillAmount": 3, "color": "#ff0000"}]},
        {"name": "Score", "components": [{"type": "UILabel", "text": "0", "font": "Cartoon", "fontSize": 32,
                                          "pulseSpeed": 2, "pulseScale": 1.5}]},
        {"name": "Still", "components": [{"type": "UILabel", "pulse": false}]} ]})"),
              "");
    auto* bar = engine.findByPath("/Bar")->getComponent<UISprite>();
    EXPECT_EQ(bar->sprite, "Button Red A");
    EXPECT_FLOAT_EQ(bar->fillAmount, 1);  // clamped when loaded
    bar->setFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0);
    EXPECT_EQ(bar->color, (Color{1, 0, 0, 1}));

    // A pulse at 2 a second lasts 30 frames of 1/60 s: up to 1.5 halfway, back to 1 by the end.
    auto* score = engine.findByPath("/Score")->getComponent<UILabel>();
    EXPECT_EQ(score->font, "Cartoon");
    engine.frame(1.0 / 60);
    score->play();
    for (int i = 0; i < 15; ++i) engine.frame(1.0 / 60);
    EXPECT_NEAR(score->scale(), 1.5f, 1e-3f);
    // This makes 29 frames, about 0.483 s of the 0.5 s, so the pulse is still on. Two more make
    // 31, one past the nominal end, so the check does not depend on the thirtieth step landing
    // exactly on 0.5 s.
    for (int i = 0; i < 14; ++i) engine.frame(1.0 / 60);
    EXPECT_TRUE(score->isPlaying());
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60);
    EXPECT_FALSE(score->isPlaying());
    EXPECT_FLOAT_EQ(score->scale(), 1);

    auto* still = engine.findByPath("/Still")->getComponent<UILabel>();
    still->play();
    EXPECT_FALSE(still->isPlaying());
}

}  // namespace
