// Scenario commands and expressions for input, widgets, the joystick kit and the GUI:
//   key down|up|tap KEY, axis Vertical|Horizontal VALUE, drag start|end, hold OBJECT,
//   release OBJECT, press OBJECT, slide OBJECT VALUE, click CAPTION, typetext N TEXT;
//   text OBJECT, slider OBJECT, sprite OBJECT, fill OBJECT, axis Vertical|Horizontal, gui.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/gui/GuiRecorder.h"
#include "engine/input/Input.h"
#include "engine/scenario/ScenarioExtensions.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/ScriptValue.h"
#include "engine/scenario/Selector.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/JoystickKit.h"
#include "engine/ui/JumpButton.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISprite.h"

namespace pb::scenario {

namespace {

// Turns a token into a number, or stops with a ScriptError in which `what` names the bad operand.
// A quoted token is refused even if its text is numeric: 0.5 is a value, but the same characters
// in quotes are text.
double number(const Token& t, const char* what) {
    auto n = t.quoted ? std::nullopt : parseNumber(t.text);
    if (!n) throw ScriptError(std::string(what) + " must be a number, got '" + t.text + "'");
    return *n;
}

// Like the other factories below, this runs when the command is built and returns the action that
// does the work later. Bad words are therefore reported before the action runs. The action
// captures copies, so it does not depend on the Args staying alive.
Action keyCommand(const ScenarioRunner&, const Args& a) {
    const std::string& how = a[0].text;
    if (how != "down" && how != "up" && how != "tap") throw ScriptError("key takes down, up or tap, got '" + how + "'");
    auto key = keyFromName(a[1].text);
    if (!key) throw ScriptError("unknown key '" + a[1].text + "' (see the key names in engine/input/Keys.h)");
    return [how, k = *key](ScenarioRunner& r) {
        InputFeed& feed = r.engine().module<Input>().feed();
        if (how == "up") {
            feed.key(k, false);
            return;
        }
        feed.key(k, true);
        // A frame must run between the press and the release, or no frame would ever see the key
        // down. A plain down returns without running one and leaves the key held until a later up.
        if (how == "tap") {
            r.runFrames(1);
            feed.key(k, false);
        }
    };
}

// The range is checked on the double, before it is narrowed to float. A value such as 1.5 is
// refused, not clamped to 1.
Action axisCommand(const ScenarioRunner&, const Args& a) {
    auto axis = joystickAxisFromName(a[0].text);
    if (!axis) throw ScriptError("axis takes Vertical or Horizontal, got '" + a[0].text + "'");
    double v = number(a[1], "the axis value");
    if (v < -1 || v > 1) throw ScriptError("the axis value must lie in -1..1, got '" + a[1].text + "'");
    return [axis = *axis, v](ScenarioRunner& r) {
        r.engine().module<JoystickKit>().setHeldAxis(axis, static_cast<float>(v));
    };
}

Action dragCommand(const ScenarioRunner&, const Args& a) {
    const std::string& how = a[0].text;
    if (how != "start" && how != "end") throw ScriptError("drag takes start or end, got '" + how + "'");
    return [start = how == "start"](ScenarioRunner& r) {
        Joystick* stick = r.engine().module<JoystickKit>().first();
        // The stick is looked up when the action runs, so it need not exist when the command is
        // built. Finding none is an error, so that a drag cannot pass unnoticed without effect.
        if (!stick) throw ScriptError("no active Joystick");
        if (start) stick->beginDrag();
        else stick->endDrag();
    };
}

Action holdCommand(const ScenarioRunner&, const Args& a) {
    // The selector's text is parsed once, here, but the object is resolved each time the action
    // runs. The same split is used by release, press, slide and the widget expressions.
    return [target = Selector::parse(a[0].text)](ScenarioRunner& r) {
        target.requireComponent<JumpButton>(r.engine()).hold();
    };
}

Action releaseCommand(const ScenarioRunner&, const Args& a) {
    return [target = Selector::parse(a[0].text)](ScenarioRunner& r) {
        target.requireComponent<JumpButton>(r.engine()).release();
    };
}

Action pressCommand(const ScenarioRunner&, const Args& a) {
    return [target = Selector::parse(a[0].text)](ScenarioRunner& r) {
        UIButton& b = target.requireComponent<UIButton>(r.engine());
        // A refused click is reported only through the result, so it is turned into an error;
        // otherwise the scenario would go on as if the press had worked.
        if (!b.click()) throw ScriptError("button '" + b.name() + "' is not interactable, enabled and active");
    };
}

Action slideCommand(const ScenarioRunner&, const Args& a) {
    double v = number(a[1], "the slider value");
    return [target = Selector::parse(a[0].text), v](ScenarioRunner& r) {
        target.requireComponent<UISlider>(r.engine()).setValue(static_cast<float>(v));
    };
}

Action clickCommand(const ScenarioRunner&, const Args& a) {
    return [caption = a[0].text](ScenarioRunner& r) { r.engine().module<GuiRecorder>().queueClick(caption); };
}

Action typetextCommand(const ScenarioRunner&, const Args& a) {
    // The upper limit keeps the cast to int below in range. Both 0 and 100001 are refused, as is a
    // quoted number.
    auto n = a[0].quoted ? std::nullopt : parseInteger(a[0].text);
    if (!n || *n < 1 || *n > 100000) throw ScriptError("the text field number counts from 1, got '" + a[0].text + "'");
    return [n = static_cast<int>(*n), text = a[1].text](ScenarioRunner& r) {
        r.engine().module<GuiRecorder>().queueText(n, text);
    };
}

// Builds an expression that reads one value from a component of type T. The outer lambda parses
// the selector when the expression is built; the inner one finds the widget and calls `read` at
// each evaluation, so it gives the current value. T must be named by the caller, while F is
// deduced from the lambda.
template <typename T, typename F>
ExpressionInfo widgetValue(F read) {
    return {1, 1, "OBJECT", [read](const ScenarioRunner&, const Args& a) -> Evaluator {
                return [read, target = Selector::parse(a[0].text)](ScenarioRunner& r) {
                    return Value(read(target.requireComponent<T>(r.engine())));
                };
            }};
}

// The two counts are the fewest and the most operands. The factories index a[0] and a[1] without
// checking, so a count must never be lower than what its factory reads.
void addUiCommands(ScenarioRunner& r) {
    r.addCommand("key", {2, 2, "down|up|tap KEY", keyCommand});
    r.addCommand("axis", {2, 2, "Vertical|Horizontal VALUE", axisCommand});
    r.addCommand("drag", {1, 1, "start|end", dragCommand});
    r.addCommand("hold", {1, 1, "OBJECT", holdCommand});
    r.addCommand("release", {1, 1, "OBJECT", releaseCommand});
    r.addCommand("press", {1, 1, "OBJECT", pressCommand});
    r.addCommand("slide", {2, 2, "OBJECT VALUE", slideCommand});
    r.addCommand("click", {1, 1, "CAPTION", clickCommand});
    r.addCommand("typetext", {2, 2, "N TEXT", typetextCommand});

    r.addExpression("text", widgetValue<UILabel>([](UILabel& l) { return l.text; }));
    r.addExpression("slider", widgetValue<UISlider>([](UISlider& s) { return s.value; }));
    r.addExpression("sprite", widgetValue<UISprite>([](UISprite& s) { return s.sprite; }));
    r.addExpression("fill", widgetValue<UISprite>([](UISprite& s) { return s.fillAmount; }));
    // Shares its name with the axis command but is registered as an expression: the command sets a
    // held value, this reads the current one. A misspelt axis fails when the expression is built,
    // not when it is evaluated.
    r.addExpression("axis", {1, 1, "Vertical|Horizontal", [](const ScenarioRunner&, const Args& a) -> Evaluator {
                                 if (!joystickAxisFromName(a[0].text))
                                     throw ScriptError("axis takes Vertical or Horizontal, got '" + a[0].text + "'");
                                 return [name = a[0].text](ScenarioRunner& r) {
                                     return Value(Joystick::axis(r.engine(), name));
                                 };
                             }});
    r.addExpression("gui", {0, 0, "", [](const ScenarioRunner&, const Args&) -> Evaluator {
                                return [](ScenarioRunner& r) {
                                    return Value(r.engine().module<GuiRecorder>().lastPass().text());
                                };
                            }});
}

}  // namespace

// Registration happens through this object's constructor. Nothing refers to it by name, so the
// commands exist only if this translation unit is linked into the program.
static const ScenarioExtension uiCommands(&addUiCommands);

}  // namespace pb::scenario
