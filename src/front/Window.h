#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (functions through libepoxy), vsync,
// resizable, optionally fullscreen. One per process.
#include "front/GameWindow.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace pb::front {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    const char* title = "Pawbrook";
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False with the reason in `error` when no window or context can be made.
    bool open(const WindowOptions& options, std::string& error);
    bool isOpen() const { return window_ != nullptr; }

    SDL_Window* sdl() const { return window_; }
    void* glContext() const { return context_; }
    // The size in framebuffer pixels.
    void drawableSize(int& width, int& height) const;
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    // Whether swapping waits for the display; without it the loop paces itself.
    bool vsync() const { return vsync_; }
    void swap();
    // The back buffer as drawn so far this frame.
    Image readPixels() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    void enterFullscreen();

    bool fullscreen_ = false;
    bool vsync_ = false;
    int restoreX_ = 0, restoreY_ = 0, restoreWidth_ = 0, restoreHeight_ = 0;  // the window before full screen
};

}  // namespace pb::front
