// The input step: events fed between frames take effect at the next frame, pressed and released
// hold for exactly one frame, touches go through their phases.
#include "engine/input/Input.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

// The three answers for one key in one frame, held together so that a test compares them in a
// single check and a wrong edge can't hide behind a right held state.
struct KeyState {
    bool held, pressed, released;
    bool operator==(const KeyState&) const = default;
};

class InputTest : public ::testing::Test {
protected:
    // Fed events wait until this call, so what a test feeds between two calls counts as one batch.
    void frame() { engine.frame(1.0 / 60); }
    KeyState space() const { return {input.held(Key::Space), input.pressed(Key::Space), input.released(Key::Space)}; }

    Engine engine;
    // Members are built in the order they are declared: the engine must come before the references
    // taken from it.
    Input& input = engine.module<Input>();
    InputFeed& feed = input.feed();
};

TEST_F(InputTest, KeyEdgesLastOneFrameAndHeldLastsUntilReleased) {
    feed.key(Key::Space, true);
    EXPECT_EQ(space(), (KeyState{false, false, false}));  // fed, not yet sampled
    frame();
    EXPECT_EQ(space(), (KeyState{true, true, false}));
    frame();
    EXPECT_EQ(space(), (KeyState{true, false, false}));
    // The key is already down, so held stays true and pressed stays false.
    feed.key(Key::Space, true);  // a repeat while held is no new press
    frame();
    EXPECT_EQ(space(), (KeyState{true, false, false}));
    feed.key(Key::Space, false);
    frame();
    EXPECT_EQ(space(), (KeyState{false, false, true}));
    frame();
    EXPECT_EQ(space(), (KeyState{false, false, false}));
    // Down and up between two frames: pressed and released in that frame, never held.
    feed.key(Key::Space, true);
    // The key ends the batch up, yet both edges are kept: comparing just the final states of two
    // frames would lose the whole tap.
    feed.key(Key::Space, false);
    frame();
    EXPECT_EQ(space(), (KeyState{false, true, true}));
}

TEST_F(InputTest, KeysAreFoundByNameInAnyCase) {
    struct Row {
        const char* name;
        std::optional<Key> key;
    };
    for (const Row& r : std::vector<Row>{{"W", Key::W},
                                         {"w", Key::W},
                                         {"Space", Key::Space},
                                         {"escape", Key::Escape},
                                         {"7", Key::Num7},
                                         {"F12", Key::F12},
                                         {"LeftShift", Key::LeftShift},
                                         {"Spacebar", std::nullopt},
                                         {"", std::nullopt}}) {
        EXPECT_EQ(keyFromName(r.name), r.key) << r.name;
        // Known keys also make the round trip from key to name and back. Rows without a key skip
        // it, as there is nothing to dereference.
        if (r.key) {
            EXPECT_TRUE(keyFromName(keyName(*r.key)) == r.key);
        }
    }
    feed.key(Key::Up, true);
    frame();
    EXPECT_TRUE(input.held("Up"));
    EXPECT_TRUE(input.pressed("up"));
    // An unknown name reads as a key that is up, not as an error.
    EXPECT_FALSE(input.held("Nonsense"));
}

TEST_F(InputTest, PointerButtonsMovesAndScrollApplyAtTheNextFrame) {
    feed.pointerMove({100, 50});
    // The last position wins, while the delta spans the whole frame: from the initial (0, 0) to
    // (110, 60), not the 10 by 10 between the two moves.
    feed.pointerMove({110, 60});
    feed.pointerButton(1, true);
    feed.scroll({0, 1});
    // Scroll adds up within a frame: 1 + 2 gives the 3 checked below.
    feed.scroll({0, 2});
    frame();
    EXPECT_EQ(input.pointer(), Vec2(110, 60));
    EXPECT_EQ(input.pointerDelta(), Vec2(110, 60));
    EXPECT_TRUE(input.pointerPressed(1));
    EXPECT_TRUE(input.pointerHeld(1));
    EXPECT_FALSE(input.pointerHeld(0));
    EXPECT_EQ(input.scroll(), Vec2(0, 3));
    // With nothing fed, the delta, the scroll and the press edge fall back, and the held button
    // stays.
    frame();
    EXPECT_EQ(input.pointerDelta(), Vec2(0, 0));
    EXPECT_EQ(input.scroll(), Vec2(0, 0));
    EXPECT_FALSE(input.pointerPressed(1));
    EXPECT_TRUE(input.pointerHeld(1));
    feed.pointerButton(1, false);
    feed.pointerButton(7, true);  // no such button: ignored
    frame();
    EXPECT_TRUE(input.pointerReleased(1));
    EXPECT_FALSE(input.pointerHeld(7));
}

TEST_F(InputTest, TouchesGoThroughBeganMovedStationaryAndEnded) {
    // Turns a missing touch into an empty optional, so that "no such touch" can be compared like a
    // phase.
    auto phase = [&](int id) -> std::optional<TouchPhase> {
        const Touch* t = input.touch(id);
        return t ? std::optional(t->phase) : std::nullopt;
    };
    feed.touch(1, {10, 10}, TouchPhase::Began);
    frame();
    EXPECT_EQ(phase(1), TouchPhase::Began);
    feed.touch(1, {20, 10}, TouchPhase::Moved);
    feed.touch(2, {50, 50}, TouchPhase::Began);
    frame();
    EXPECT_EQ(phase(1), TouchPhase::Moved);
    EXPECT_EQ(input.touch(1)->position, Vec2(20, 10));
    EXPECT_EQ(phase(2), TouchPhase::Began);
    // A frame without events for a touch makes it Stationary, whether it had just moved or just
    // begun.
    frame();
    EXPECT_EQ(phase(1), TouchPhase::Stationary);
    EXPECT_EQ(phase(2), TouchPhase::Stationary);
    // An ended touch stays readable for one more frame, with the position it was lifted at.
    feed.touch(1, {25, 10}, TouchPhase::Ended);
    feed.touch(9, {0, 0}, TouchPhase::Moved);  // never began: ignored
    frame();
    EXPECT_EQ(phase(1), TouchPhase::Ended);
    EXPECT_EQ(input.touch(1)->position, Vec2(25, 10));
    EXPECT_EQ(phase(9), std::nullopt);
    // Now touch 1 is gone, and touch 2, which was never ended, is the one left in the list.
    frame();
    EXPECT_EQ(phase(1), std::nullopt);
    ASSERT_EQ(input.touches().size(), 1u);
    EXPECT_EQ(input.touches()[0].id, 2);
    // Began and moved within one frame still reads Began for that frame.
    feed.touch(3, {0, 0}, TouchPhase::Began);
    feed.touch(3, {5, 5}, TouchPhase::Moved);
    frame();
    EXPECT_EQ(phase(3), TouchPhase::Began);
    EXPECT_EQ(input.touch(3)->position, Vec2(5, 5));
}

}  // namespace
