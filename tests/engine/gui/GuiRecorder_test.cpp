// The recording GUI backend: a pass's draw list, clicks by caption, text fields by place, and
// unbalanced begin/end calls reported rather than fatal.
#include "engine/gui/GuiRecorder.h"
#include "QuietLog.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gui/Gui.h"
#include "samples/GuiProbe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pb;

namespace {

// Draws whatever the test gives it, in its GUI pass.
class GuiTestPanel : public Component {
    PB_COMPONENT(GuiTestPanel)
public:
    std::function<void(Gui&)> draw;
    void onGUI() override {
        // Gui::current() is set only during a pass, so this dereference relies on onGUI being
        // called from one. Without a function the panel draws nothing.
        if (draw) draw(*Gui::current());
    }
};

}  // namespace

PB_REGISTER(GuiTestPanel);

namespace {

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::instance().clearHistory();
        panel = engine.createObject("Panel")->addComponent<GuiTestPanel>();
    }
    pbtest::QuietLog quiet_;
    void frame() { engine.frame(1.0 / 60); }
    // Refers to the last finished pass, so ask again after each frame and do not keep the
    // reference across one.
    const std::vector<GuiCommand>& commands() const { return recorder.lastPass().commands; }

    Engine engine;
    // Fetched from the engine while the fixture is constructed, so engine has to stay declared
    // above it.
    GuiRecorder& recorder = engine.module<GuiRecorder>();
    GuiTestPanel* panel = nullptr;
};

TEST_F(GuiTest, APassRecordsEveryCallWithItsRectangleLayoutStyleAndColours) {
    GameObject* skinObject = engine.createObject("Skin");
    auto* skin = skinObject->addComponent<GuiSkin>();
    skin->font = "Cartoon";
    GuiStyle bigButton;
    bigButton.name = "button";
    bigButton.fontSize = 24;
    // Only the button style is replaced. Box and label get nothing but the skin's font, which is
    // why their lines below show Cartoon and no size.
    skin->styles.push_back(bigButton);
    // The function refers to locals of the test and stays in the panel after the body returns, so
    // frames may run only inside the body.
    panel->draw = [&](Gui& gui) {
        gui.setSkin(skin);
        gui.setDepth(2);
        // x is 640 - 90 = 550. The box is drawn before setColor, so its line carries no colour,
        // while the calls after it have 0.7 alpha.
        gui.box({640 - 90, 5, 100, 30}, "10:00");
        gui.setColor({1, 1, 1, 0.7f});
        gui.beginArea({1010, 0, 270, 500});
        GuiStyle boxRow = gui.style("box");
        gui.beginHorizontal(&boxRow);
        // Two groups are open here, the area and the row, which gives the nesting of 2 checked
        // below.
        gui.layoutLabel("DOG 7", {.width = 150});
        gui.flexibleSpace();
        gui.space(5);
        gui.layoutButton("JOIN", {.width = 150, .height = 30});
        gui.endHorizontal();
        gui.endArea();
        // Takes the place of the skin's font from here on, so the last label shows Russian
        // although the skin still says Cartoon.
        gui.setFont("Russian");
        GuiStyle red = gui.style("label");
        red.fontSize = 20;
        red.fontStyle = FontStyle::Bold;
        red.textColor = {1, 0, 0, 1};
        gui.label({20, 90, 190, 20}, "FIND DOG FOOD", &red);
    };
    frame();
    const auto& c = commands();
    // Setting the skin, depth, colour or font and looking up a style record no command of their
    // own; they show only in the commands that follow.
    ASSERT_EQ(c.size(), 10u) << recorder.lastPass().text();
    EXPECT_EQ(c[0].call, GuiCall::Box);
    EXPECT_EQ(c[0].rect, (Rect{550, 5, 100, 30}));
    EXPECT_EQ(c[0].depth, 2);
    EXPECT_EQ(c[0].font, "Cartoon");
    EXPECT_EQ(c[1].call, GuiCall::BeginArea);
    EXPECT_EQ(c[1].color, (Color{1, 1, 1, 0.7f}));
    EXPECT_EQ(c[2].styleName, "box");
    EXPECT_EQ(c[3].layout, (GuiLayout{.width = 150}));
    EXPECT_EQ(c[3].nesting, 2);
    EXPECT_EQ(c[6].fontSize, 24);  // the skin's button style
    EXPECT_EQ(c[9].font, "Russian");
    EXPECT_EQ(c[9].textColor, (Color{1, 0, 0, 1}));
    // One line for each command, indented by two spaces for each open group, with values left at
    // their defaults omitted. The text colour and the bold style do not appear in it, so the text
    // colour has its own check above.
    EXPECT_EQ(recorder.lastPass().text(),
              "box \"10:00\" at 550,5,100,30 style=box font=Cartoon depth=2\n"
              "beginArea at 1010,0,270,500 colour=1,1,1,0.7 depth=2\n"
              "  beginHorizontal style=box font=Cartoon colour=1,1,1,0.7 depth=2\n"
              "    label \"DOG 7\" width=150 style=label font=Cartoon colour=1,1,1,0.7 depth=2\n"
              "    flexibleSpace\n"
              "    space 5\n"
              "    button \"JOIN\" width=150 height=30 style=button font=Cartoon size=24 colour=1,1,1,0.7 depth=2\n"
              "  endHorizontal\n"
              "endArea\n"
              "label \"FIND DOG FOOD\" at 20,90,190,20 style=label font=Russian size=20 colour=1,1,1,0.7 depth=2\n");
    // State does not leak into the next pass.
    panel->draw = [](Gui& gui) { gui.label({0, 0, 10, 10}, "x"); };
    frame();
    EXPECT_EQ(recorder.lastPass().text(), "label \"x\" at 0,0,10,10 style=label\n");
}

TEST_F(GuiTest, AQueuedClickPressesTheFirstButtonWithThatCaptionInTheNextPassOnly) {
    std::vector<std::string> pressed;
    panel->draw = [&](Gui& gui) {
        if (gui.button({0, 0, 100, 30}, "Other")) pressed.push_back("other");
        if (gui.button({0, 40, 100, 30}, "JOIN")) pressed.push_back("join 1");
        gui.beginVertical();
        if (gui.layoutButton("JOIN")) pressed.push_back("join 2");
        gui.endVertical();
    };
    // One click presses one button: the first JOIN in drawing order uses it up, and the second,
    // inside the vertical group, stays unpressed.
    recorder.queueClick("JOIN");
    frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"join 1"}));
    EXPECT_TRUE(commands()[1].pressed);
    // Nothing is queued now, so a click that was not used up in the first pass would show as a
    // second press.
    frame();
    EXPECT_EQ(pressed.size(), 1u);
    // Two clicks reach the first two matches; a click with no button is dropped, not kept.
    recorder.queueClick("JOIN");
    // Each click is spent on a different match, so the two go to the first JOIN and then to the
    // one in the group, taking the list from one entry to three.
    recorder.queueClick("JOIN");
    recorder.queueClick("Missing");
    frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"join 1", "join 1", "join 2"}));
    EXPECT_TRUE(Log::instance().contains("gui: no button \"Missing\" in this pass; the click is dropped"));
    panel->draw = [&](Gui& gui) {
        if (gui.button({0, 0, 100, 30}, "Missing")) pressed.push_back("missing");
    };
    // The button exists now, so a click kept from the pass before would press it and make the
    // count 4.
    frame();
    EXPECT_EQ(pressed.size(), 3u);
}

TEST_F(GuiTest, QueuedTextGoesToTheNthTextFieldOfTheNextPass) {
    std::string nickname = "DOG 5", room = "myRoom 12";
    std::vector<bool> changedAfter;
    panel->draw = [&](Gui& gui) {
        // The field returns the text to show next, so the panel has to store the result or typed
        // text would be lost after one pass.
        nickname = gui.textField(nickname, {.width = 200});
        // Asked between the two fields, so it tells of the first one only: text for the second
        // field still gives false here.
        changedAfter.push_back(gui.changed());
        room = gui.textField(room);
    };
    // Fields are counted from 1 in drawing order, so 2 is the room and the nickname stays as it
    // was.
    recorder.queueText(2, "Barn");
    frame();
    EXPECT_EQ(nickname, "DOG 5");
    EXPECT_EQ(room, "Barn");
    EXPECT_EQ(changedAfter, (std::vector<bool>{false}));
    EXPECT_EQ(commands()[1].text, "Barn");
    recorder.queueText(1, "Rex");
    // The first frame delivers the text, and the second shows that it is delivered once: the
    // nickname stays Rex because the panel stored it, and changed() is false again.
    frame();
    frame();
    EXPECT_EQ(nickname, "Rex");
    EXPECT_EQ(room, "Barn");
    EXPECT_EQ(changedAfter, (std::vector<bool>{false, true, false}));
}

TEST_F(GuiTest, AWindowDrawsItsContentInsideItself) {
    panel->draw = [&](Gui& gui) {
        gui.window(
            0, {340, 150, 600, 500},
            [&](int id) {
                // id is the number given to window, here 0. The callback runs before the window is
                // closed, so what it draws is recorded one level inside.
                gui.focusWindow(id);
                gui.beginScrollView({0, 40}, {.width = 580, .height = 300});
                gui.layoutLabel("ALL PLAYERS");
                gui.endScrollView();
            },
            "");
    };
    frame();
    EXPECT_EQ(recorder.lastPass().text(),
              "window 0 at 340,150,600,500 style=window\n"
              "  focusWindow 0\n"
              "  beginScrollView width=580 height=300 scroll=0,40 style=scrollview\n"
              "    label \"ALL PLAYERS\" style=label\n"
              "  endScrollView\n"
              "endWindow\n");
}

TEST_F(GuiTest, UnbalancedBeginAndEndAreReportedNotFatal) {
    struct Row {
        const char* name;
        std::function<void(Gui&)> draw;
        // Compared as a whole, so the messages have to come in this order with no others between,
        // and the empty list of the balanced row means no message at all.
        std::vector<std::string> errors;
    };
    const std::vector<Row> rows = {
        {"end without begin", [](Gui& g) { g.endArea(); }, {"endArea without beginArea"}},
        {"crossed",
         [](Gui& g) {
             g.beginArea({0, 0, 10, 10});
             // No row is open, so this end is reported and closes nothing. The area stays open for
             // the endArea that follows, which matches, and there is one error in all.
             g.endHorizontal();
             g.endArea();
         },
         {"endHorizontal without beginHorizontal (innermost open: beginArea)"}},
        {"left open",
         [](Gui& g) {
             g.beginArea({0, 0, 10, 10});
             g.beginVertical();
             // All three are still open when the pass ends, and they are reported from the
             // innermost outwards.
             g.beginScrollView({0, 0});
         },
         {"beginScrollView is not closed", "beginVertical is not closed", "beginArea is not closed"}},
        {"window closes what it opened",
         [](Gui& g) {
             g.window(
                 1, {0, 0, 10, 10}, [&](int) { g.beginHorizontal(); }, "W");
             // The window's own end has already found the row innermost, so it was reported and
             // closed nothing. This call then closes the row, and the window is what remains open
             // at the end of the pass, hence the two errors.
             g.endHorizontal();
         },
         {"endWindow without window (innermost open: beginHorizontal)", "window is not closed"}},
        {"balanced",
         [](Gui& g) {
             g.beginArea({0, 0, 10, 10});
             g.beginHorizontal();
             g.endHorizontal();
             g.endArea();
         },
         {}},
    };
    for (const Row& r : rows) {
        // A row's function replaces the one before it, and each row gets a frame of its own, so
        // its errors cannot mix with another row's.
        panel->draw = r.draw;
        frame();
        EXPECT_EQ(recorder.lastPass().errors, r.errors) << r.name;
        // The next pass starts clean.
        panel->draw = [](Gui& g) {
            g.beginArea({0, 0, 1, 1});
            g.endArea();
        };
        frame();
        EXPECT_TRUE(recorder.lastPass().errors.empty()) << r.name;
    }
    // Errors go to the log as well as to the pass. The log is cleared only in SetUp, so the first
    // row's line can still be found after all the others.
    EXPECT_TRUE(Log::instance().contains("gui: endArea without beginArea"));
}

TEST_F(GuiTest, GuiProbeLogsWhenItsButtonIsClicked) {
    engine.createObject("Probe")->addComponent<GuiProbe>();
    // A pass without a click comes first, to show that drawing the button alone logs nothing.
    frame();
    EXPECT_TRUE(recorder.lastPass().text().find("button \"Probe\" at 10,10,120,30") != std::string::npos);
    EXPECT_FALSE(Log::instance().contains("probe clicked"));
    recorder.queueClick("Probe");
    frame();
    EXPECT_TRUE(Log::instance().contains("probe clicked"));
    EXPECT_EQ(Gui::current(), nullptr);  // only during a pass
}

}  // namespace
