#pragma once
// A test with the game's data, a real window on the test display, and the front end drawing into
// it; frames are kept for reading pixels. Skips when no display can be had.
#include "QuietLog.h"
#include "TestDisplay.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "front/FrontEnd.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

namespace pbtest {

struct Rgb {
    int r, g, b;
};

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = ensureDisplay(); !why.empty()) GTEST_SKIP() << why;
        engine = std::make_unique<pb::Engine>(pb::EngineConfig{PAWBROOK_DATA, 1, false});
        ASSERT_TRUE(engine->scenes().loadCatalogue());
        pb::front::FrontEndOptions options;
        options.window.vsync = false;  // frames as fast as the software renderer draws them
        prepare(options);
        front = std::make_unique<pb::front::FrontEnd>(*engine);
        std::string why;
        ASSERT_TRUE(front->open(options, why)) << why;
        front->keepFrames(true);
    }
    void TearDown() override {
        front.reset();
        engine.reset();
    }
    // Before the front end is made: settings and options of a particular test.
    virtual void prepare(pb::front::FrontEndOptions&) {}

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            front->pumpEvents();
            engine->frame(1.0 / 60.0);
        }
    }
    // Gives the window the keyboard, moves the display's pointer into it, and waits until the
    // display has said so: the GUI reads the pointer from there only while its window has the
    // focus, and a busy display server takes a few frames.
    void pointerTo(int x, int y) {
        for (int i = 0; i < 120; ++i) {
            // Again each time: a warp into, or focus on, a window the display has not shown yet
            // is lost.
            SDL_SetWindowInputFocus(front->window().sdl());
            SDL_WarpMouseInWindow(front->window().sdl(), x, y);
            frames(1);
            int px = -1, py = -1;
            SDL_GetMouseState(&px, &py);
            if (px == x && py == y && SDL_GetKeyboardFocus() == front->window().sdl()) break;
        }
        frames(2);
    }
    // A left click at (x, y) in window pixels, as the display would send it. Once more, at most
    // five times, when the GUI lost the pointer meanwhile (a busy display server now and then
    // takes the focus away for a moment, and the GUI reads no pointer without it).
    void click(int x, int y) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            pointerTo(x, y);
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.windowID = SDL_GetWindowID(front->window().sdl());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = SDL_PRESSED;
            e.button.x = x;
            e.button.y = y;
            front->handleEvent(e);
            frames(1);
            const ImVec2 at = ImGui::GetIO().MousePos;
            e.type = SDL_MOUSEBUTTONUP;
            e.button.state = SDL_RELEASED;
            front->handleEvent(e);
            frames(2);
            if (at.x == static_cast<float>(x) && at.y == static_cast<float>(y)) return;
        }
    }
    Rgb pixel(int x, int y) const {
        const pb::front::Image& img = front->lastFrame();
        const uint8_t* p =
            &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    QuietLog quiet;
    std::unique_ptr<pb::Engine> engine;
    std::unique_ptr<pb::front::FrontEnd> front;
};

}  // namespace pbtest
