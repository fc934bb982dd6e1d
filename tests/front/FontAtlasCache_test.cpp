// The font atlas kept in the user's data folder: a second window run takes the atlas from the file
// and gets the same texture and the same glyphs as one that rasterised the faces; a file of other
// faces or a damaged one is ignored, rebuilt and rewritten.
#include "front/FontAtlasCache.h"
#include "QuietLog.h"
#include "TempPath.h"
#include "front/Fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace pb;
namespace fs = std::filesystem;

namespace {

// What a frame draws with: the texture and every face's glyphs, metrics and fallback.
struct AtlasPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    std::vector<std::vector<float>> faces;  // per face: metrics, then each glyph's numbers
    std::vector<float> measured;            // a Cyrillic and a Latin text's width per face

    bool operator==(const AtlasPicture&) const = default;
};

AtlasPicture picture(const front::Fonts& fonts) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* alpha = nullptr;
    AtlasPicture p;
    atlas.GetTexDataAsAlpha8(&alpha, &p.width, &p.height);
    p.pixels.assign(alpha, alpha + static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int i = 0; i < static_cast<int>(front::FontFace::Count); ++i) {
        const ImFont* f = fonts.face(static_cast<front::FontFace>(i));
        std::vector<float> v{f->FontSize,
                             f->Ascent,
                             f->Descent,
                             f->FallbackAdvanceX,
                             static_cast<float>(f->FallbackChar),
                             static_cast<float>(f->Glyphs.Size)};
        for (const ImFontGlyph& g : f->Glyphs)
            v.insert(v.end(), {static_cast<float>(g.Codepoint), g.AdvanceX, g.X0, g.Y0, g.X1, g.Y1, g.U0, g.V0, g.U1,
                               g.V1, static_cast<float>(g.Visible)});
        p.faces.push_back(std::move(v));
        p.measured.push_back(f->CalcTextSizeA(32, FLT_MAX, 0, "Съешь\tещё…").x);
        p.measured.push_back(f->CalcTextSizeA(20, FLT_MAX, 0, "Zażółć gęślą").x);
    }
    return p;
}

class FontAtlasCacheTest : public ::testing::Test {
protected:
    // One window's start: a fresh GUI context loads the faces (with the cache file).
    AtlasPicture start(bool& fromCache, const std::string& folder = front::Fonts::defaultFolder()) {
        ImGui::CreateContext();
        front::Fonts fonts;
        fonts.load(folder, cache.string());
        fromCache = fonts.fromCache();
        loadedAll = fonts.loadedAll();
        AtlasPicture p = picture(fonts);
        ImGui::DestroyContext();
        return p;
    }

    void TearDown() override { fs::remove_all(dir); }

    pbtest::QuietLog quiet;
    fs::path dir = pbtest::uniqueTempPath("pb_font_atlas", "");
    fs::path cache = dir / "data" / "font-atlas.bin";
    bool loadedAll = false;
};

TEST_F(FontAtlasCacheTest, TheSecondStartTakesTheSameAtlasFromTheFile) {
    bool fromCache = true;
    const AtlasPicture built = start(fromCache);
    if (!loadedAll) GTEST_SKIP() << "DejaVu fonts are not installed (fonts-dejavu-core)";
    EXPECT_FALSE(fromCache);
    ASSERT_TRUE(fs::is_regular_file(cache)) << "written for the next start";

    const AtlasPicture cached = start(fromCache);
    EXPECT_TRUE(fromCache);
    EXPECT_EQ(cached.width, built.width);
    EXPECT_EQ(cached.height, built.height);
    EXPECT_TRUE(cached.pixels == built.pixels) << "the texture";
    EXPECT_TRUE(cached.faces == built.faces) << "the glyphs";
    EXPECT_EQ(cached.measured, built.measured);
}

TEST_F(FontAtlasCacheTest, AFileOfOtherFacesOrADamagedOneIsBuiltAgainAndRewritten) {
    bool fromCache = true;
    const AtlasPicture built = start(fromCache);
    if (!loadedAll) GTEST_SKIP() << "DejaVu fonts are not installed (fonts-dejavu-core)";
    const auto whole = fs::file_size(cache);

    const struct {
        const char* name;
        void (*spoil)(const fs::path&);
    } cases[] = {
        {"cut short", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"one byte of the key changed",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(14);
             f.put('#');
         }},
        {"a trailing byte", [](const fs::path& p) { std::ofstream(p, std::ios::app | std::ios::binary).put('x'); }},
        {"empty", [](const fs::path& p) { std::ofstream(p, std::ios::trunc); }},
    };
    for (const auto& c : cases) {
        c.spoil(cache);
        const AtlasPicture again = start(fromCache);
        EXPECT_FALSE(fromCache) << c.name;
        EXPECT_TRUE(again == built) << c.name;
        EXPECT_EQ(fs::file_size(cache), whole) << c.name << ": rewritten";
        start(fromCache);
        EXPECT_TRUE(fromCache) << c.name << ": the rewritten file is taken";
    }
}

TEST_F(FontAtlasCacheTest, FacesFromAnotherFolderDoNotTakeTheFile) {
    bool fromCache = true;
    start(fromCache);
    if (!loadedAll) GTEST_SKIP() << "DejaVu fonts are not installed (fonts-dejavu-core)";
    // A folder with only the regular face: its key differs, and the atlas it builds is its own.
    const fs::path folder = dir / "fonts";
    fs::create_directories(folder);
    fs::copy_file(fs::path(front::Fonts::defaultFolder()) / "DejaVuSans.ttf", folder / "DejaVuSans.ttf");
    EXPECT_NE(front::Fonts::atlasKey(folder.string()), front::Fonts::atlasKey(front::Fonts::defaultFolder()));
    start(fromCache, folder.string());
    EXPECT_FALSE(fromCache);
}

}  // namespace
