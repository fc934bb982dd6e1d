#include "WindowFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gui/Gui.h"
#include "engine/render/Quality.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISprite.h"
#include "front/FrontEnd.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace pb;
namespace fs = std::filesystem;

// A GUI pass with a text field in a layout area, and the text it holds.
class WtTextField : public Component {
    PB_COMPONENT(WtTextField)
public:
    std::string text = "ab";
    static void reflect(TypeBuilder<WtTextField>& t) { t.field("text", &WtTextField::text); }
    void awake() override { Gui::of(engine()); }
    void onGUI() override {
        Gui& gui = Gui::of(engine());
        gui.beginArea(Rect{100, 100, 400, 300});
        text = gui.textField(text, {.width = 300});
        gui.endArea();
    }
};
PB_REGISTER(WtTextField);

namespace {

using pbtest::Rgb;

class WindowTest : public pbtest::WindowFixture {
protected:
    // Where a world point lands in the last frame, in pixels from the top left.
    bool project(const Vec3& world, int& x, int& y) const {
        const front::SceneView& v = front->renderer().lastView();
        glm::vec4 clip = v.projection * v.view * glm::vec4(world, 1);
        if (clip.w <= 0) return false;
        const front::Image& img = front->lastFrame();
        x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(img.width));
        y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(img.height));
        return x >= 0 && y >= 0 && x < img.width && y < img.height;
    }
};

TEST_F(WindowTest, OpensTitledAtTheReferenceSize) {
    EXPECT_STREQ(SDL_GetWindowTitle(front->window().sdl()), "Pawbrook");
    int w = 0, h = 0;
    SDL_GetWindowSize(front->window().sdl(), &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_TRUE(SDL_GetWindowFlags(front->window().sdl()) & SDL_WINDOW_RESIZABLE);

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_F11;
    front->handleEvent(e);
    EXPECT_TRUE(front->window().fullscreen()) << "F11 switches to full screen";
    front->handleEvent(e);
    EXPECT_FALSE(front->window().fullscreen()) << "and back";

    // The screen may sleep unless the quality setting says never.
    frames(1);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    engine->module<Quality>().setScreenSleep(ScreenSleep::NeverSleep);
    frames(1);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());

    EXPECT_FALSE(engine->quitRequested());
    e = SDL_Event{};
    e.type = SDL_QUIT;
    front->handleEvent(e);
    EXPECT_TRUE(engine->quitRequested()) << "closing the window quits";
}

TEST_F(WindowTest, DrawsTheSandboxFloorAndCrateInTheirColours) {
    ASSERT_TRUE(engine->scenes().loadSceneNow("sandbox"));
    frames(90);  // the crate has landed
    ASSERT_EQ(front->lastFrame().width, 1280);
    EXPECT_GT(front->lastStats().instances, 4u);

    GameObject* crate = engine->find("Crate");
    ASSERT_NE(crate, nullptr);
    int x, y;
    // The crate: a wood of orange stripes, red over green over blue.
    ASSERT_TRUE(project(crate->transform().position(), x, y));
    Rgb c = pixel(x, y);
    EXPECT_GT(c.r, c.g + 20) << x << "," << y;
    EXPECT_GT(c.g, c.b + 20) << x << "," << y;
    // The floor, well away from anything standing on it: green, light or dark checks.
    ASSERT_TRUE(project(Vec3(-4, 0, 1), x, y));
    Rgb f = pixel(x, y);
    EXPECT_GT(f.g, f.r) << x << "," << y;
    EXPECT_GT(f.g, f.b) << x << "," << y;
    // The sky above the scene is the camera's clear colour (#9cc8f0).
    Rgb sky = pixel(640, 20);
    EXPECT_NEAR(sky.r, 0x9c, 3);
    EXPECT_NEAR(sky.g, 0xc8, 3);
    EXPECT_NEAR(sky.b, 0xf0, 3);
}

TEST_F(WindowTest, TheCrateCastsAShadowWhenTheQualityHasShadows) {
    ASSERT_TRUE(engine->scenes().loadSceneNow("sandbox"));
    frames(90);
    // The sun travels towards -x and +z as it falls, so the landed crate (x 1.5..2.5, z 1.5..2.5)
    // shades this floor point, which the camera sees past the crate's left side.
    const Vec3 shaded(1.2f, 0, 2.8f);
    auto brightness = [&] {
        int x, y;
        EXPECT_TRUE(project(shaded, x, y));
        Rgb p = pixel(x, y);
        return p.r + p.g + p.b;
    };
    Quality& quality = engine->module<Quality>();
    ASSERT_TRUE(quality.setQualityLevel(4));
    frames(1);
    int withShadows = brightness();
    ASSERT_TRUE(quality.setQualityLevel(1));  // "Fastest": no shadows
    frames(1);
    int without = brightness();
    EXPECT_LT(withShadows * 100, without * 85) << withShadows << " vs " << without;
}

TEST_F(WindowTest, WidgetsAreDrawnAtTheirRectangles) {
    // No camera: the widgets sit on the plain clear colour.
    auto* sprite = engine->createObject("Bar")->addComponent<UISprite>();
    sprite->rect = Rect{100, 100, 200, 50};
    sprite->color = Color{1, 0, 0, 1};
    sprite->setFillAmount(0.5f);
    auto* slider = engine->createObject("Volume")->addComponent<UISlider>();
    slider->rect = Rect{100, 300, 400, 40};
    slider->setValue(0.25f);
    auto* label = engine->createObject("Title")->addComponent<UILabel>();
    label->rect = Rect{700, 100, 300, 150};
    label->text = "ЖЫЮ";
    label->fontSize = 80;
    label->color = Color{1, 1, 0, 1};
    label->pulse = false;
    frames(1);
    auto isRed = [](Rgb p) { return p.r > 200 && p.g < 60 && p.b < 60; };
    EXPECT_TRUE(isRed(pixel(150, 125))) << "the filled half";
    EXPECT_FALSE(isRed(pixel(250, 125))) << "the empty half";
    Rgb filled = pixel(150, 320), empty = pixel(450, 320);
    EXPECT_GT(filled.r, 200) << "the slider's fill reaches a quarter";
    EXPECT_LT(empty.r, 100);
    // The Cyrillic text is letters: far more yellow than the same label shows for letters the
    // fonts lack, which come out as the font's stand-in mark.
    auto yellowInLabel = [&] {
        int n = 0;
        for (int y = 100; y < 250; ++y)
            for (int x = 700; x < 1000; ++x) {
                Rgb p = pixel(x, y);
                if (p.r > 200 && p.g > 200 && p.b < 80) ++n;
            }
        return n;
    };
    int cyrillic = yellowInLabel();
    label->text = "中中中";
    frames(1);
    int missing = yellowInLabel();
    EXPECT_GT(cyrillic, 1000);
    EXPECT_GT(cyrillic, missing * 2) << cyrillic << " vs " << missing;
}

// A backing shrunk to nothing (no row shown to back) leaves no line where it stands.
TEST_F(WindowTest, ASpriteWithNoHeightOrWidthPaintsNothing) {
    const Rect rects[] = {{100, 100, 300, 0}, {100, 100, 0, 60}};
    for (const Rect& r : rects) {
        auto* sprite = engine->createObject("Backing")->addComponent<UISprite>();
        sprite->rect = r;
        sprite->color = Color{1, 0, 0, 1};
        frames(1);
        int red = 0;
        for (int y = 95; y < 165; ++y)
            for (int x = 95; x < 405; ++x) {
                Rgb p = pixel(x, y);
                if (p.r > 150 && p.g < 80 && p.b < 80) ++red;
            }
        EXPECT_EQ(red, 0) << r.width << "x" << r.height;
        sprite->gameObject()->setActive(false);
    }
}

TEST_F(WindowTest, AGuiPassButtonAnswersAClickInTheWindow) {
    ASSERT_TRUE(engine->scenes().loadSceneNow("sandbox"));
    frames(2);
    // The sandbox's GUI probe draws a "Probe" button at (10, 10, 120, 30). The pointer goes
    // there for real (ImGui reads the pointer from the display), then the button is pressed.
    Log::instance().clearHistory();
    click(70, 25);
    frames(1);
    EXPECT_TRUE(Log::instance().contains("probe clicked")) << Log::instance().history();
    EXPECT_FALSE(Log::instance().contains("mark pressed"));
}

TEST_F(WindowTest, AGuiTextFieldTakesTypedText) {
    auto* field = engine->createObject("Field")->addComponent<WtTextField>();
    frames(2);
    // Click into the field (the area's first row), then type.
    click(380, 110);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = SDL_GetWindowID(front->window().sdl());
    std::snprintf(t.text.text, sizeof t.text.text, "%s", "Ёж");
    front->handleEvent(t);
    frames(3);
    EXPECT_EQ(field->text, "abЁж");
}

TEST_F(WindowTest, AnAsynchronousLoadShowsItsProgressUntilTheSwitch) {
    ASSERT_TRUE(engine->scenes().loadSceneNow("sandbox"));
    frames(1);
    const Rgb sky = pixel(640, 20);
    AsyncOperationPtr op = engine->scenes().loadSceneAsync("hall");
    ASSERT_TRUE(op);
    frames(1);  // drawn before the frame's end, where the switch happens at the earliest
    // The scene dims under the bar, whose empty part (right of at most 90 %) is dark grey.
    Rgb dimmed = pixel(640, 20);
    EXPECT_LT(dimmed.b, sky.b * 6 / 10);
    Rgb bar = pixel(885, 414);
    EXPECT_NEAR(bar.r, 40, 4);
    EXPECT_NEAR(bar.b, 48, 4);
    for (int i = 0; i < 300 && !op->isDone; ++i) frames(1);
    ASSERT_TRUE(op->isDone);
    ASSERT_FALSE(op->failed) << op->error;
    frames(1);
    Rgb after = pixel(885, 414);
    EXPECT_FALSE(std::abs(after.r - 40) <= 4 && std::abs(after.b - 48) <= 4)
        << "the bar is gone after the switch: " << after.r << "," << after.g << "," << after.b;
}

TEST_F(WindowTest, WritesTheScreenshotsTheGameAsksFor) {
    ASSERT_TRUE(engine->scenes().loadSceneNow("sandbox"));
    fs::path file = fs::path(::testing::TempDir()) / ("pb_shot_" + std::to_string(::getpid()) + ".png");
    fs::remove(file);
    engine->module<ScreenCapture>().request(file.string());
    frames(1);
    int w = 0, h = 0, channels = 0;
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr) << "no PNG at " << file;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The PNG holds the frame as drawn: its top centre is the sky.
    const front::Image& img = front->lastFrame();
    size_t at = (20 * static_cast<size_t>(w) + 640) * 4;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(png[at + static_cast<size_t>(k)], img.rgba[at + static_cast<size_t>(k)]);
    stbi_image_free(png);
    fs::remove(file);
    EXPECT_FALSE(engine->module<ScreenCapture>().pending());
}

}  // namespace
