/*
 * Feeds hand-built SDL events to an InputMapper wired to a real Engine with the sandbox scene,
 * then reads the outcome from Input, Joystick, JumpButton, the Animator or the log. The path is
 * the same throughout: a helper builds an event, the mapper takes it, frames() lets the engine act
 * on it, and the checks follow. Because the state belongs to the engine and lasts from frame to
 * frame, a press needs its matching release before the next source or case is tried. The last test
 * checks the scancode table on its own, with no engine.
 */
#include "front/InputMapper.h"
#include "QuietLog.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/JumpButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

using namespace pb;

namespace {

// Synthetic SDL events, as a window delivers them, for the sandbox scene: its stick is at
// (40, 460, 220, 220), its "Mark" button at (1060, 620, 180, 60).
class InputMapperTest : public ::testing::Test {
public:  // the cases' lambdas drive it
    // The catalogue is loaded before the scene is asked for by name. The result goes into a field
    // because a fatal gtest assertion cannot be used in a constructor. The history is cleared
    // last, so nothing logged while loading can satisfy a later contains() check.
    InputMapperTest() : engine(EngineConfig{PAWBROOK_DATA, 1, true}) {
        engine.scenes().loadCatalogue();
        loaded = engine.scenes().loadSceneNow("sandbox");
        mapper = std::make_unique<front::InputMapper>(engine);
        Log::instance().clearHistory();
    }

    // Every event sent here must be reported as handled; a false return fails the test but lets it
    // run on.
    void send(const SDL_Event& e) { EXPECT_TRUE(mapper->handle(e)); }
    // SDL_Event is a union, so the type decides which member is filled: a motion event has no
    // button number, and a press or release is of the left button.
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
        }
        send(e);
    }
    void key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        send(e);
    }
    // The id ties a finger's down, motion and up together, so a test must pass the same one
    // throughout. Callers divide reference coordinates by 1280 and 720 to get the fractions.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {  // x, y in 0..1 of the window
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        send(e);
    }
    // The value is SDL's raw range, -32768 to 32767, in which a stick pushed up gives a negative
    // Y.
    void padAxis(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = static_cast<Uint8>(axis);
        e.caxis.value = value;
        send(e);
    }
    void padButton(SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = static_cast<Uint8>(b);
        send(e);
    }
    // Steps are a fixed sixtieth of a second, so n frames are the same simulated time however fast
    // the test runs.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    // Needs the sandbox scene, since the Walker's body is looked up by path and used at once. A
    // body with no Animator reads as not moving.
    bool moving() {
        auto* anim = engine.findByPath("/Walker/Body")->getComponent<Animator>();
        return anim && anim->getBool("move");
    }

    pbtest::QuietLog quiet;
    // Declared before the mapper, which is built on it: members are destroyed in reverse order, so
    // the mapper goes first.
    Engine engine;
    bool loaded = false;
    std::unique_ptr<front::InputMapper> mapper;
};

// Runs the cases in order on one engine. Each sends its events in act and is judged in check;
// states that the release would wipe out are checked inside act, while the input is still down.
TEST_F(InputMapperTest, EventsDriveTheSandboxAsTheScenarioCommandsDo) {
    ASSERT_TRUE(loaded);
    const struct Case {
        const char* what;
        std::function<void(InputMapperTest&)> act;
        std::function<void(InputMapperTest&)> check;
    } cases[] = {
        {"a mouse press on the button clicks it (press Button)",
         [](InputMapperTest& t) {
             // The button spans x 1060 to 1240 and y 620 to 680, so this point is inside. Press
             // and release get a frame each, so the engine sees them as two separate steps.
             t.mouse(SDL_MOUSEBUTTONDOWN, 1100, 650);
             t.frames(1);
             t.mouse(SDL_MOUSEBUTTONUP, 1100, 650);
             t.frames(1);
         },
         [](InputMapperTest&) { EXPECT_TRUE(Log::instance().contains("mark pressed")); }},
        {"a press beside the button does nothing",
         [](InputMapperTest& t) {
             // Same height as the button but 60 to the left of its edge at 1060, so only the
             // horizontal bound keeps it out.
             t.mouse(SDL_MOUSEBUTTONDOWN, 1000, 650);
             t.frames(1);
             t.mouse(SDL_MOUSEBUTTONUP, 1000, 650);
             t.frames(1);
         },
         [](InputMapperTest&) { EXPECT_FALSE(Log::instance().contains("mark pressed")); }},
        {"a finger on the button clicks it",
         [](InputMapperTest& t) {
             t.finger(SDL_FINGERDOWN, 7, 1100.0f / 1280, 650.0f / 720);
             t.frames(1);
             t.finger(SDL_FINGERUP, 7, 1100.0f / 1280, 650.0f / 720);
             t.frames(1);
         },
         [](InputMapperTest& t) {
             EXPECT_TRUE(Log::instance().contains("mark pressed"));
             // On the frame of the release the touch may still be listed with its Ended phase or
             // be gone already; either is accepted, but not one that is still down.
             EXPECT_TRUE(t.engine.module<Input>().touches().empty() ||
                         t.engine.module<Input>().touches().front().phase == TouchPhase::Ended);
         }},
        {"a drag up on the stick steers forward and fires drag start, its release drag end (drag, axis)",
         [](InputMapperTest& t) {
             t.mouse(SDL_MOUSEBUTTONDOWN, 150, 570);  // the stick's centre
             t.mouse(SDL_MOUSEMOTION, 150, 460);      // its top edge: full deflection
             t.frames(2);
             EXPECT_TRUE(t.moving());
             // Window y grows downwards, yet the drag from 570 to 460 must read as +1: up on the
             // stick is forward.
             EXPECT_NEAR(Joystick::axis(t.engine, "Vertical"), 1, 1e-4);
             EXPECT_NEAR(Joystick::axis(t.engine, "Horizontal"), 0, 1e-4);
             // Let go at the top edge, not back at the centre, so the axis can only reach zero
             // through the release itself.
             t.mouse(SDL_MOUSEBUTTONUP, 150, 460);
             t.frames(1);
         },
         [](InputMapperTest& t) {
             EXPECT_FALSE(t.moving());
             EXPECT_EQ(Joystick::axis(t.engine, "Vertical"), 0);
         }},
        {"a held W key is the forward axis, a held Left the sideways one",
         [](InputMapperTest& t) {
             t.key(SDL_SCANCODE_W, true);
             t.key(SDL_SCANCODE_LEFT, true);
             t.frames(1);
             // Keys give whole values, hence the exact comparison. Both axes keep their full 1 and
             // -1 together: a diagonal is not scaled down to unit length.
             EXPECT_EQ(Joystick::axis(t.engine, "Vertical"), 1);
             EXPECT_EQ(Joystick::axis(t.engine, "Horizontal"), -1);
             EXPECT_TRUE(t.moving());
             t.key(SDL_SCANCODE_W, false);
             t.key(SDL_SCANCODE_LEFT, false);
             t.frames(1);
         },
         [](InputMapperTest& t) {
             EXPECT_EQ(Joystick::axis(t.engine, "Vertical"), 0);
             EXPECT_FALSE(t.moving());
         }},
        {"the gamepad's left stick is the axes, up is forward; inside the dead zone is rest",
         [](InputMapperTest& t) {
             t.padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
             t.padAxis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
             t.frames(1);
             EXPECT_NEAR(Joystick::axis(t.engine, "Vertical"), 1, 1e-4);
             // 16384 of 32767 is 0.5, so a value outside the dead zone passes through unscaled.
             // Stretching the range from a dead zone edge of 3000 would give about 0.45 and fail.
             EXPECT_NEAR(Joystick::axis(t.engine, "Horizontal"), 0.5, 1e-3);
             EXPECT_TRUE(t.moving()) << "a deflected pad drags the stick";
             // 3000 of 32767 is about 0.09, which must read as exactly zero, not as a slow walk.
             t.padAxis(SDL_CONTROLLER_AXIS_LEFTY, -3000);
             t.padAxis(SDL_CONTROLLER_AXIS_LEFTX, 3000);
             t.frames(1);
         },
         [](InputMapperTest& t) {
             EXPECT_EQ(Joystick::axis(t.engine, "Vertical"), 0);
             EXPECT_EQ(Joystick::axis(t.engine, "Horizontal"), 0);
             EXPECT_FALSE(t.moving());
         }},
        {"Escape and the gamepad's start button are the pause key",
         [](InputMapperTest& t) {
             t.padButton(SDL_CONTROLLER_BUTTON_START, true);
             t.frames(1);
             EXPECT_TRUE(t.engine.module<Input>().pressed(Key::Escape));
             // The pad lets go and the keyboard takes over with no frame in between; the key must
             // still be held afterwards. It is left down here, and the loop below releases it.
             t.padButton(SDL_CONTROLLER_BUTTON_START, false);
             t.key(SDL_SCANCODE_ESCAPE, true);
             t.frames(1);
         },
         [](InputMapperTest& t) { EXPECT_TRUE(t.engine.module<Input>().held(Key::Escape)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the "mark pressed" line of the first case would still be there for the
        // second, which expects none.
        Log::instance().clearHistory();
        c.act(*this);
        c.check(*this);
        // Back to rest for the next case.
        key(SDL_SCANCODE_ESCAPE, false);
        frames(1);
    }
}

// Puts four sources through the same hold and release. Each must let go before the next starts, or
// a held button could not be put down to the source under test.
TEST_F(InputMapperTest, SpaceAndTheSouthButtonHoldTheJumpButtonUntilLetGo) {
    GameObject* obj = engine.createObject("Jump");
    auto* jump = obj->addComponent<JumpButton>();
    // Spans x 1100 to 1200 and y 500 to 600, so the mouse and finger sources below, at (1150,
    // 550), hit its centre and stay clear of the "Mark" button, which starts at y 620.
    jump->rect = Rect{1100, 500, 100, 100};
    frames(1);
    const struct {
        const char* what;
        std::function<void(bool)> hold;
    } sources[] = {
        {"Space", [this](bool down) { key(SDL_SCANCODE_SPACE, down); }},
        {"gamepad south", [this](bool down) { padButton(SDL_CONTROLLER_BUTTON_A, down); }},
        {"mouse on it", [this](bool down) { mouse(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, 1150, 550); }},
        {"finger on it",
         [this](bool down) { finger(down ? SDL_FINGERDOWN : SDL_FINGERUP, 3, 1150.0f / 1280, 550.0f / 720); }},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.what);
        s.hold(true);
        // Several frames with no new event: the hold must last, not just show on the frame of the
        // press.
        frames(3);
        EXPECT_TRUE(jump->isHeld());
        s.hold(false);
        frames(1);
        EXPECT_FALSE(jump->isHeld());
    }
}

// Each finger has to keep its own control. The axis is checked again after the second finger lands
// and after it lifts, as either event could disturb the first finger's drag.
TEST_F(InputMapperTest, OneFingerSteersWhileASecondHoldsTheJumpButton) {
    auto* jump = engine.createObject("Jump")->addComponent<JumpButton>();
    jump->rect = Rect{1100, 500, 100, 100};
    frames(1);
    finger(SDL_FINGERDOWN, 1, 150.0f / 1280, 570.0f / 720);  // the stick's centre
    frames(1);
    finger(SDL_FINGERMOTION, 1, 150.0f / 1280, 460.0f / 720);  // its top edge
    frames(1);
    EXPECT_NEAR(Joystick::axis(engine, "Vertical"), 1, 1e-4) << "the first finger steers once, not twice";
    finger(SDL_FINGERDOWN, 2, 1150.0f / 1280, 550.0f / 720);
    frames(2);
    EXPECT_TRUE(jump->isHeld());
    EXPECT_NEAR(Joystick::axis(engine, "Vertical"), 1, 1e-4);
    EXPECT_TRUE(moving());
    finger(SDL_FINGERUP, 2, 1150.0f / 1280, 550.0f / 720);
    frames(1);
    EXPECT_FALSE(jump->isHeld());
    EXPECT_NEAR(Joystick::axis(engine, "Vertical"), 1, 1e-4);
    finger(SDL_FINGERUP, 1, 150.0f / 1280, 460.0f / 720);
    frames(1);
    EXPECT_EQ(Joystick::axis(engine, "Vertical"), 0);
}

TEST_F(InputMapperTest, PointerPositionsFollowTheFittedCanvas) {
    // A 2560 x 1440 window shows the reference screen at twice the size.
    mapper->setWindowSize(2560, 1440);
    // Finger positions are fractions of the window, so they depend on its size as well as on the
    // canvas: 0.5 of 2560 is 1280 window pixels, which at scale 2 is 640 on the reference screen.
    // The mouse is already in pixels: 2200 becomes 1100.
    mapper->setCanvas(front::Canvas::fit(2560, 1440));
    mouse(SDL_MOUSEMOTION, 2200, 1300);
    frames(1);
    EXPECT_EQ(engine.module<Input>().pointer(), Vec2(1100, 650));
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    frames(1);
    ASSERT_EQ(engine.module<Input>().touches().size(), 1u);
    EXPECT_EQ(engine.module<Input>().touches()[0].position, Vec2(640, 360));
    EXPECT_EQ(engine.module<Input>().touches()[0].phase, TouchPhase::Began);
    // A second finger is a second touch and leaves the pointer with the first.
    finger(SDL_FINGERDOWN, 2, 0.25f, 0.25f);
    frames(1);
    EXPECT_EQ(engine.module<Input>().touches().size(), 2u);
    EXPECT_EQ(engine.module<Input>().pointer(), Vec2(640, 360));
}

// The point lies on the "Mark" button, so a press that leaked through would be logged. The flag is
// dropped before the release to show that the press decides: the lone release neither clicks nor
// leaves the pointer held.
TEST_F(InputMapperTest, APressOverTheGuiStaysWithTheGuiUntilItsRelease) {
    mapper->setGuiHasPointer(true);
    mouse(SDL_MOUSEBUTTONDOWN, 1100, 650);
    frames(1);
    mapper->setGuiHasPointer(false);
    mouse(SDL_MOUSEBUTTONUP, 1100, 650);
    frames(1);
    EXPECT_FALSE(Log::instance().contains("mark pressed"));
    EXPECT_FALSE(engine.module<Input>().pointerHeld(0));
}

// Samples the ends of the letter, digit and function key runs. 0 is listed apart from 1 and 9
// because SDL numbers it after 9, so a plain offset from 0 would go wrong. A key with no
// counterpart gives nullopt.
TEST(KeyFromScancode, MapsTheRuntimesKeys) {
    const struct {
        SDL_Scancode code;
        std::optional<Key> key;
    } cases[] = {{SDL_SCANCODE_A, Key::A},
                 {SDL_SCANCODE_Z, Key::Z},
                 {SDL_SCANCODE_0, Key::Num0},
                 {SDL_SCANCODE_1, Key::Num1},
                 {SDL_SCANCODE_9, Key::Num9},
                 {SDL_SCANCODE_F1, Key::F1},
                 {SDL_SCANCODE_F12, Key::F12},
                 {SDL_SCANCODE_SPACE, Key::Space},
                 {SDL_SCANCODE_ESCAPE, Key::Escape},
                 {SDL_SCANCODE_UP, Key::Up},
                 {SDL_SCANCODE_RSHIFT, Key::RightShift},
                 {SDL_SCANCODE_SLASH, Key::Slash},
                 {SDL_SCANCODE_CAPSLOCK, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(front::keyFromScancode(c.code), c.key) << SDL_GetScancodeName(c.code);
}

}  // namespace
