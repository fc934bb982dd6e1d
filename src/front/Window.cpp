#include "front/Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define PB_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PB_LEAK_CHECKED 1
#endif
#endif

namespace pb::front {

namespace {

// Under the leak checker: the graphics driver Mesa loaded for the context stays loaded to the end.
// Mesa unloads it when the display closes, and the checker, which reports at exit, could then no
// longer tell the driver's one-time allocations from the game's by their library; kept loaded,
// they match the build's suppressions (cmake/lsan-suppressions.txt). Nothing new is loaded.
void keepGraphicsDriverForLeakCheck() {
#ifdef PB_LEAK_CHECKED
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libgallium")))
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::open(const WindowOptions& o, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(o.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    keepGraphicsDriverForLeakCheck();
    // Adaptive vsync where the driver has it, plain vsync otherwise.
    if (o.vsync) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else SDL_GL_SetSwapInterval(0);
    if (o.fullscreen) enterFullscreen();
    return true;
}

void Window::drawableSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

// Desktop full screen over the display the window is on. A window manager sizes the window to
// the display; without one (a bare X server) the window would keep its size while SDL reports the
// display's, so the window is first moved and sized to the display itself.
void Window::enterFullscreen() {
    SDL_GetWindowPosition(window_, &restoreX_, &restoreY_);
    SDL_GetWindowSize(window_, &restoreWidth_, &restoreHeight_);
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    fullscreen_ = true;
}

void Window::toggleFullscreen() {
    if (!window_) return;
    if (!fullscreen_) {
        enterFullscreen();
        return;
    }
    // Back to the window as it was, at its size and place.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, restoreWidth_, restoreHeight_);
    SDL_SetWindowPosition(window_, restoreX_, restoreY_);
    fullscreen_ = false;
}

void Window::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

Image Window::readPixels() const {
    Image img;
    drawableSize(img.width, img.height);
    if (img.width <= 0 || img.height <= 0) return img;
    const size_t row = static_cast<size_t>(img.width) * 4;
    std::vector<uint8_t> flipped(row * static_cast<size_t>(img.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // OpenGL's rows run bottom up.
    img.rgba.resize(flipped.size());
    for (int y = 0; y < img.height; ++y)
        std::memcpy(&img.rgba[static_cast<size_t>(y) * row], &flipped[static_cast<size_t>(img.height - 1 - y) * row],
                    row);
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the window is opaque
    return img;
}

}  // namespace pb::front
