// The scenario commands and expressions of input, widgets, the joystick kit and the GUI, played
// against a small scene built from text.
#include "QuietLog.h"
#include "engine/core/Log.h"
#include "engine/gui/Gui.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/ui/UiTestTarget.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace pb;
using namespace pb::scenario;

// A text field whose text scripts can read back.
class UcTestField : public Component {
    // The text goes through the GUI on each onGUI call, so what a script types ends up in a
    // reflected field that "expect field" can read.
    PB_COMPONENT(UcTestField)
public:
    std::string text = "DOG 5";
    static void reflect(TypeBuilder<UcTestField>& t) { t.field("text", &UcTestField::text); }
    // The result is dropped; the call is made only so that the engine's Gui has been asked for
    // before onGUI uses it.
    void awake() override { Gui::of(engine()); }
    // textField takes the current text and returns the text to keep. Without the assignment, typed
    // text would never reach the field. The width shows up in the GUI dump as width=200.
    void onGUI() override { text = Gui::of(engine()).textField(text, {.width = 200}); }
};
PB_REGISTER(UcTestField);

namespace {

// Without an argument the key is left out, and the widget's own value is passed on: the slider's
// binding records "A.level:0.25". Both strings go in unescaped, so they must not contain quotes or
// backslashes.
std::string binding(const char* op, const char* arg = nullptr) {
    std::string out = std::string(R"({"target": "@/A", "component": "UiTestTarget", "operation": ")") + op + "\"";
    if (arg) out += std::string(R"(, "argument": ")") + arg + "\"";
    return out + "}";
}

// Every binding targets A, so all widget events meet in one ordered call list. Stick and Jump
// share the parent Rig, which lets a test switch both off at once.
std::string scene() {
    return R"({"objects": [
      {"name": "A", "components": [{"type": "UiTestTarget"}]},
      {"name": "Panel", "children": [
        {"name": "Go", "components": [{"type": "UIButton", "onClick": [)" +
           binding("mark", "go") + R"(]}]},
        {"name": "Vol", "components": [{"type": "UISlider", "onChange": [)" +
           binding("level") + R"(]}]},
        {"name": "Title", "components": [{"type": "UILabel", "text": "Hello"}]},
        {"name": "Bar", "components": [{"type": "UISprite", "sprite": "Button Red A", "fillAmount": 0.5}]} ]},
      {"name": "Rig", "children": [
        {"name": "Stick", "components": [{"type": "Joystick", "onDragStart": [)" +
           binding("mark", "start") + R"(], "onDragEnd": [)" + binding("mark", "end") + R"(]}]},
        {"name": "Jump", "components": [{"type": "JumpButton", "onHold": [)" +
           binding("mark", "hold") + R"(], "onRelease": [)" + binding("mark", "jump") + R"(]}]} ]},
      {"name": "Probe", "components": [{"type": "GuiProbe"}]},
      {"name": "Field", "components": [{"type": "UcTestField"}]} ]})";
}

// A final newline adds no empty entry and empty text gives an empty list, but a blank line in the
// middle is kept as an empty string.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class UiCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log and the call list are shared by the whole process, so entries from an earlier
        // test would otherwise satisfy "expect log contains" or spoil the exact call lists.
        Log::instance().clearHistory();
        uiTestCalls().clear();
        ASSERT_EQ(loadUiScene(engine, scene()), "");
        engine.frame(1.0 / 60);
    }
    pbtest::QuietLog quiet_;

    struct Played {
        bool parsed = false;
        std::vector<std::string> out, err;
    };
    // Runs on the fixture's engine, so scene changes carry over from one call to the next. When
    // load() refuses the script, nothing runs: out stays empty and err holds the reasons. The name
    // t.scn is what error lines show before the line number.
    Played play(const std::string& script) {
        std::ostringstream out, err;
        ScenarioRunner runner(engine, 1.0 / 60, out, err);
        Played p;
        p.parsed = runner.load(script, "t.scn");
        if (p.parsed) runner.run();
        p.out = lines(out.str());
        p.err = lines(err.str());
        return p;
    }

    Engine engine;
};

TEST_F(UiCommandsTest, EveryCommandAndExpressionDrivesTheScene) {
    // Input commands take effect in the next frame, hence a "frames" line before the checks that
    // depend on them.
    Played p = play(R"(
expect text /Panel/Title == Hello
expect sprite /Panel/Bar == "Button Red A"
expect fill /Panel/Bar == 0.5
press /Panel/Go
slide /Panel/Vol 0.25
expect slider /Panel/Vol == 0.25
key down W
frames 1
expect axis Vertical == 1
key up W
axis Horizontal 0.5
frames 1
expect axis Horizontal == 0.5
expect axis Vertical == 0
drag start
drag end
hold /Rig/Jump
frames 2
release /Rig/Jump
frames 1
key tap Space
frames 1
expect field /Probe GuiProbe.clicks == 0
click Probe
frames 1
expect log contains "probe clicked"
typetext 1 "Rex the dog"
frames 1
expect field /Field UcTestField.text == "Rex the dog"
expect gui contains "button \"Probe\" at 10,10,120,30"
expect gui contains "textField \"Rex the dog\" width=200"
)");
    ASSERT_TRUE(p.parsed) << testing::PrintToString(p.err);
    // Only the expect lines are counted: the script has twelve, and the commands between them add
    // nothing when they succeed.
    EXPECT_EQ(p.out, (std::vector<std::string>{"12 passed, 0 failed"}));
    // The first start and end come from key W, the second pair from the drag commands; setting the
    // axis adds none. The hold over two frames gives two holds and then a jump, and the Space tap
    // gives one of each.
    EXPECT_EQ(uiTestCalls(), (std::vector<std::string>{"A.mark:go", "A.level:0.25", "A.mark:start", "A.mark:end",
                                                       "A.mark:start", "A.mark:end", "A.mark:hold", "A.mark:hold",
                                                       "A.mark:jump", "A.mark:hold", "A.mark:jump"}));
}

TEST_F(UiCommandsTest, BadLinesAreRejectedBeforeAnythingRuns) {
    struct Row {
        const char* line;
        const char* why;
    };
    const std::vector<Row> rows = {
        {"key press W", "key takes down, up or tap, got 'press'"},
        {"key down Spacebar", "unknown key 'Spacebar' (see the key names in engine/input/Keys.h)"},
        {"axis Forward 1", "axis takes Vertical or Horizontal, got 'Forward'"},
        {"axis Vertical 2", "the axis value must lie in -1..1, got '2'"},
        {"drag begin", "drag takes start or end, got 'begin'"},
        {"slide /Panel/Vol fast", "the slider value must be a number, got 'fast'"},
        {"typetext 0 hello", "the text field number counts from 1, got '0'"},
        {"expect axis Up == 0", "axis takes Vertical or Horizontal, got 'Up'"},
    };
    for (const Row& r : rows) {
        Played p = play(r.line);
        EXPECT_FALSE(p.parsed) << r.line;
        // The whole list is compared, so a bad line must give exactly one error. Each script is a
        // single line, which is why the number is always 1.
        EXPECT_EQ(p.err, (std::vector<std::string>{std::string("ERROR t.scn:1: ") + r.why})) << r.line;
    }
}

TEST_F(UiCommandsTest, CommandsOnTheWrongObjectAreErrors) {
    // The stick still exists but is inactive, which "drag start" must treat as having none.
    engine.findByPath("/Rig")->setActive(false);
    Played p = play("press A\nhold /Panel/Go\ndrag start\n");
    ASSERT_TRUE(p.parsed);
    // These lines parse, since what an object carries is checked only when the command runs. The
    // errors therefore go to the normal output, each counts as a failure, and the run goes on to
    // the next line. The messages give the object's name, 'Go', not the path from the script.
    EXPECT_EQ(p.out,
              (std::vector<std::string>{"ERROR t.scn:1: 'A' has no UIButton", "ERROR t.scn:2: 'Go' has no JumpButton",
                                        "ERROR t.scn:3: no active Joystick", "0 passed, 3 failed"}));
}

}  // namespace
