#pragma once
// The window as the launcher sees it, without SDL or GL in sight: the front end lives in its own
// library (libpawbrook-front.so), which only a windowed run loads, so a headless run binds none of
// the window's, sound's or drawing's shared libraries. The library's one entry point makes it.
#include <cstdlib>
#include <memory>
#include <string>

namespace pb {
class Engine;
}

namespace pb::front {

// Whether a display server is named in the environment (DISPLAY or WAYLAND_DISPLAY).
inline bool displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

class GameWindow {
public:
    virtual ~GameWindow() = default;
    // False with the reason when there is no window.
    virtual bool open(bool fullscreen, std::string& error) = 0;
    // Takes the window's pending events; the engine's frame then draws and presents.
    virtual void pumpEvents() = 0;
    // Whether presenting waits for the display, so the loop needs no pacing of its own.
    virtual bool vsync() = 0;
};

}  // namespace pb::front

// The front-end library's entry point: a window for the engine, not yet open.
extern "C" pb::front::GameWindow* pawbrook_make_game_window(pb::Engine& engine);
#define PAWBROOK_FRONT_ENTRY "pawbrook_make_game_window"
