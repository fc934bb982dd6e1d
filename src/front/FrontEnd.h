#pragma once
// The window front end of one engine: the window, its events as input, the scene, the widgets,
// the GUI pass, the overlays, the loading bar, sound, screenshots and whether the screen may sleep. Open it
// before the game loop; each loop turn calls pumpEvents() and then the engine's frame, whose
// drawing step draws and presents.
#include "front/Canvas.h"
#include "front/MouseCursor.h"
#include "front/NavMeshPainter.h"
#include "front/SceneRenderer.h"
#include "front/Window.h"

#include <memory>
#include <string>

union SDL_Event;

namespace pb {
class Engine;
}

namespace pb::front {

class Fonts;
class GuiPainter;
class InputMapper;
class OverlayPainter;
class SoundPlayer;
class WidgetPainter;

struct FrontEndOptions {
    WindowOptions window;
    bool sound = true;
};

class FrontEnd {
public:
    explicit FrontEnd(Engine& engine);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // False with the reason when there is no window. A missing audio device is only logged.
    bool open(const FrontEndOptions& options, std::string& error);

    // Takes the window's pending events: input, resizing, F11, closing (the engine's quit).
    void pumpEvents();
    // One event, as pumpEvents() treats it.
    void handleEvent(const SDL_Event& e);

    Window& window() { return window_; }
    SoundPlayer* sound() { return sound_.get(); }
    InputMapper& input() { return *input_; }
    SceneRenderer& renderer() { return *scene_; }
    const DrawStats& lastStats() const { return stats_; }
    Canvas canvas() const;
    // The image of the last drawn frame (kept only when asked for, since reading it back stalls).
    void keepFrames(bool on) { keepFrames_ = on; }
    const Image& lastFrame() const { return lastFrame_; }

private:
    void drawFrame();
    void paintLoading(const Canvas& canvas);
    void writeScreenshots();
    void uploadFontTexture();

    Engine& engine_;
    Window window_;
    std::unique_ptr<Fonts> fonts_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<WidgetPainter> widgets_;
    std::unique_ptr<GuiPainter> gui_;
    std::unique_ptr<OverlayPainter> overlays_;
    NavMeshPainter navPainter_{engine_};
    std::unique_ptr<InputMapper> input_;
    std::unique_ptr<SoundPlayer> sound_;
    std::unique_ptr<MouseCursor> cursor_;
    std::shared_ptr<FrontEnd*> self_;  // the engine's drawing hook reaches this through it
    bool imgui_ = false;
    unsigned fontTexture_ = 0;  // the GUI's font atlas, one channel
    bool keepFrames_ = false;
    bool keepAwake_ = false, screenSleepSet_ = false;
    Image lastFrame_;
    DrawStats stats_;
};

}  // namespace pb::front
