/*
 * Ties one engine to an SDL window with an OpenGL context: events go in, drawn frames come out.
 * open() builds the window, the Dear ImGui context, the fonts and then the painters, and last adds
 * a hook to the engine's draw list. From then on the engine's own draw step reaches drawFrame(),
 * which draws the scene, lays the ImGui passes over it and swaps. Events take the other path,
 * through handleEvent() to ImGui first and then to the input mapper. Both paths map positions with
 * a Canvas fitted to the current window size, so what is drawn and what is pressed agree.
 */
#include "front/FrontEnd.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UIOverlay.h"
#include "engine/ui/UIWidget.h"
#include "front/Fonts.h"
#include "front/GuiPainter.h"
#include "front/InputMapper.h"
#include "front/OverlayPainter.h"
#include "front/SoundPlayer.h"
#include "front/WidgetPainter.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <filesystem>

namespace pb::front {

// Makes no window yet. self_ is a shared slot holding this object's address; the draw hook watches
// it weakly, so it can tell when the front end is gone.
FrontEnd::FrontEnd(Engine& engine) : engine_(engine), self_(std::make_shared<FrontEnd*>(this)) {
    // What each frame looks for: kept in lists of their own rather than found among everything.
    for (const TypeInfo* t :
         {&typeOf<Camera>(), &typeOf<MeshRenderer>(), &typeOf<Light>(), &typeOf<UIWidget>(), &typeOf<UIOverlay>()})
        engine.trackType(*t);
}

FrontEnd::~FrontEnd() {
    *self_ = nullptr;
    // The order matters. The painters hold references to *fonts_, so they go before it, and the
    // mapper closes its controllers before their SDL subsystem is quit. The GL calls below need
    // the context of window_, a member that is destroyed only after this body.
    input_.reset();
    sound_.reset();
    cursor_.reset();
    overlays_.reset();
    gui_.reset();
    widgets_.reset();
    scene_.reset();
    // False when open() failed at the window, in which case there is no ImGui context to take
    // down.
    if (imgui_) {
        ImGui_ImplOpenGL3_Shutdown();
        if (fontTexture_) glDeleteTextures(1, &fontTexture_);
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    fonts_.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Call it once, since each successful call adds another draw hook. When the window fails it
// returns before anything of ImGui exists.
bool FrontEnd::open(const FrontEndOptions& o, std::string& error) {
    // Fingers are handled as fingers; SDL's pretend mouse for them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The same in the other direction: a mouse must not also arrive as made-up finger events.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!window_.open(o.window, error)) return false;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) logf("front: no game controllers: {}", SDL_GetError());

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the player's files
    // The pointer's shape is set only when it changes (MouseCursor), not by the backend each frame.
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    cursor_ = std::make_unique<MouseCursor>();
    ImGui::StyleColorsDark();
    // The backends keep their state in the current ImGui context, so the context has to exist by
    // now.
    ImGui_ImplSDL2_InitForOpenGL(window_.sdl(), window_.glContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    imgui_ = true;
    fonts_ = std::make_unique<Fonts>();
    // Rasterised once, then taken from the user's data folder.
    const std::string userFolder = PrefStore::userFolder();
    // Must come before the upload below, which reads the atlas pixels. An empty user folder gives
    // an empty cache path, so no cache is used.
    fonts_->load(Fonts::defaultFolder(),
                 userFolder.empty() ? std::string() : (std::filesystem::path(userFolder) / "font-atlas.bin").string());
    // Also has to precede the first frame: the OpenGL backend creates its device objects there if
    // it has none, with a texture of the full atlas.
    uploadFontTexture();

    scene_ = std::make_unique<SceneRenderer>(engine_);
    widgets_ = std::make_unique<WidgetPainter>(engine_, *fonts_);
    gui_ = std::make_unique<GuiPainter>(engine_, *fonts_);
    overlays_ = std::make_unique<OverlayPainter>(engine_, *fonts_);
    input_ = std::make_unique<InputMapper>(engine_);
    if (o.sound) {
        sound_ = std::make_unique<SoundPlayer>(engine_);
        std::string why;
        if (!sound_->open(why)) {
            logf("front: {}; the game runs silent", why);
            sound_.reset();
        }
    }
    // The hook stays in the engine's list after this object is gone. It then finds the slot
    // expired or null and does nothing.
    std::weak_ptr<FrontEnd*> slot = self_;
    engine_.hooks().draw.push_back([slot] {
        if (auto s = slot.lock(); s && *s) (*s)->drawFrame();
    });
    return true;
}

// The GUI's backend would widen the atlas to four channels of white and coverage (four times the
// memory, converted and sent on the first frame); one channel read as (1, 1, 1, coverage) draws
// the same. The backend's own texture, made now, is a single pixel.
void FrontEnd::uploadFontTexture() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // With no one-channel pixels to send, the backend is left to make its own texture on the first
    // frame.
    if (!atlas.TexPixelsAlpha8 || atlas.TexWidth <= 0 || atlas.TexHeight <= 0) return;
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A texel of coverage 128 reads as (1, 1, 1, 0.5), as it would from a white four-channel
    // atlas.
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    // Rows are packed without padding. At GL's default alignment of 4, a row of 510 bytes would be
    // read as 512 and each following row would slip by two.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.TexWidth, atlas.TexHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.TexPixelsAlpha8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The backend's device objects with a one-pixel stand-in for its texture; the glyphs' places
    // in the atlas were fixed when it was built and do not depend on the size it reports.
    const int width = atlas.TexWidth, height = atlas.TexHeight;
    // The backend asks the atlas for four-channel pixels, which are converted only when this
    // pointer is null. A one-pixel buffer put here is taken as it is. It comes from ImGui's
    // allocator because the atlas frees its buffers with that one.
    IM_FREE(atlas.TexPixelsRGBA32);
    atlas.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
    *atlas.TexPixelsRGBA32 = IM_COL32_WHITE;
    atlas.TexWidth = atlas.TexHeight = 1;
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    atlas.TexWidth = width;
    atlas.TexHeight = height;
    IM_FREE(atlas.TexPixelsRGBA32);
    atlas.TexPixelsRGBA32 = nullptr;
    // Has to follow the creation of the device objects, which sets the atlas's texture to the
    // backend's own.
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
}

// Uses the window size rather than the drawable size, because mouse events and ImGui coordinates
// are in window units. Without a window the size passed is 0 by 0.
Canvas FrontEnd::canvas() const {
    int w = 0, h = 0;
    if (window_.sdl()) SDL_GetWindowSize(window_.sdl(), &w, &h);
    return Canvas::fit(static_cast<float>(w), static_cast<float>(h));
}

void FrontEnd::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
}

// ImGui sees each event first, even one that ends the game. F11 and F3 do not stop here: they act
// and then go on to the mapper as ordinary keys. Key repeats are skipped, so holding F11 switches
// once.
void FrontEnd::handleEvent(const SDL_Event& e) {
    if (imgui_) ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
                               e.window.windowID == SDL_GetWindowID(window_.sdl()))) {
        engine_.quit();
        return;
    }
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11) window_.toggleFullscreen();
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F3) navPainter_.toggle();
    if (!input_) return;
    // The size is read anew for each event, so a press right after a resize or an F11 switch is
    // mapped with the new size.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.sdl(), &w, &h);
    input_->setWindowSize(static_cast<float>(w), static_cast<float>(h));
    input_->setCanvas(Canvas::fit(static_cast<float>(w), static_cast<float>(h)));
    input_->handle(e);
}

// Draws nothing unless a scene load is running. The foreground list puts the bar above the ImGui
// windows.
void FrontEnd::paintLoading(const Canvas& canvas) {
    AsyncOperationPtr op = engine_.scenes().asyncLoad();
    if (!op || op->isDone) return;
    ImDrawList& dl = *ImGui::GetForegroundDrawList();
    ImVec2 size = ImGui::GetIO().DisplaySize;
    dl.AddRectFilled(ImVec2(0, 0), size, IM_COL32(0, 0, 0, 150));
    Rect bar = canvas.toWindow(Rect{390, 400, 500, 28});
    float p = std::clamp(op->progress, 0.0f, 1.0f);
    dl.AddRectFilled(ImVec2(bar.x, bar.y), ImVec2(bar.x + bar.width, bar.y + bar.height), IM_COL32(40, 40, 48, 255), 6);
    dl.AddRectFilled(ImVec2(bar.x, bar.y), ImVec2(bar.x + bar.width * p, bar.y + bar.height),
                     IM_COL32(240, 180, 60, 255), 6);
    // Adding a half rounds to the nearest whole: 0.456 gives 46.1, shown as 46%.
    std::string text = fmt::format("Loading {}%", static_cast<int>(p * 100 + 0.5f));
    ImFont* font = fonts_->face(FontFace::SansBold);
    float px = 28 * canvas.scale;
    ImVec2 extent = font->CalcTextSizeA(px, FLT_MAX, 0, text.c_str());
    // Centred over the bar, with a gap of 12 reference pixels; at scale 1.5 the text is 42 pixels
    // high and the gap 18.
    dl.AddText(font, px, ImVec2(bar.x + (bar.width - extent.x) / 2, bar.y - extent.y - 12 * canvas.scale),
               IM_COL32(255, 255, 255, 255), text.c_str());
}

// Must run before the swap, while the frame just drawn can still be read. One read serves all the
// waiting paths.
void FrontEnd::writeScreenshots() {
    ScreenCapture* capture = engine_.findModule<ScreenCapture>();
    if (!capture || !capture->pending()) return;
    Image img = window_.readPixels();
    for (const std::string& path : capture->take()) {
        std::error_code ec;
        std::filesystem::path parent = std::filesystem::path(path).parent_path();
        // A bare file name has no parent folder to make. A failure to make one is not reported
        // here; the write then fails and is logged.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (img.width > 0 && stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4))
            logf("screenshot saved {}", path);
        else logf("screenshot: cannot write {}", path);
    }
}

void FrontEnd::drawFrame() {
    if (!window_.isOpen()) return;
    // The quality module says whether the screen may sleep while the game runs.
    bool awake = engine_.module<Quality>().screenSleep() == ScreenSleep::NeverSleep;
    // SDL starts with the screen saver disabled and keepAwake_ starts false, so the second flag
    // forces the first call; otherwise a game that lets the screen sleep would never enable it.
    if (awake != keepAwake_ || !screenSleepSet_) {
        awake ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
        keepAwake_ = awake;
        screenSleepSet_ = true;
    }
    int width = 0, height = 0;
    window_.drawableSize(width, height);
    stats_ = scene_->draw(width, height);

    // The backends supply ImGui's display size, time and pointer, so both go before
    // ImGui::NewFrame().
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // One canvas for the whole frame keeps the painters in step.
    Canvas c = canvas();
    navPainter_.paint(scene_->lastView(), ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);
    widgets_->paint(c);
    gui_->paint(c);
    const bool covered = overlays_->paint(c);
    paintLoading(c);
    // Presses over a GUI control or a full-screen overlay are not the game's.
    input_->setGuiHasPointer(gui_->hasPointer() || covered);
    ImGui::Render();
    // Comes after the painting, since controls ask for their pointer shape as they are drawn.
    cursor_->show(ImGui::GetMouseCursor(), ImGui::GetIO().MouseDrawCursor);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    writeScreenshots();
    if (keepFrames_) lastFrame_ = window_.readPixels();
    if (sound_) sound_->sync();
    window_.swap();
}

}  // namespace pb::front
