/*
 * Loads the font faces into a fresh ImGui context for each fixture test and asks them for glyphs,
 * so a letter that would be drawn as a box is found here. The texts are sample sentences in five
 * languages and the ones in the shipped JSON files; codePoints() splits them into the letters to
 * look up. The fixture tests are skipped when a face failed to load, while choosing a face by name
 * needs no loaded fonts.
 */
#include "front/Fonts.h"
#include "QuietLog.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <filesystem>
#include <fstream>

using namespace pb;

namespace {

// Decodes UTF-8 text into code points (the labels' texts are UTF-8).
std::vector<ImWchar> codePoints(const char* text) {
    std::vector<ImWchar> out;
    while (*text) {
        unsigned int c = 0;
        int n = ImTextCharFromUtf8(&c, text, nullptr);
        // Stops where the decoder takes no bytes, as the loop would otherwise never move on.
        // Spaces are left out below, having nothing to draw.
        if (n <= 0) break;
        text += n;
        if (c != ' ') out.push_back(static_cast<ImWchar>(c));
    }
    return out;
}

class FontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The context comes first because ImGui::GetIO() needs one, and the atlas must be built
        // before glyphs can be looked up or measured.
        ImGui::CreateContext();
        fonts.load();
        ImGui::GetIO().Fonts->Build();
    }
    void TearDown() override { ImGui::DestroyContext(); }

    pbtest::QuietLog quiet;
    front::Fonts fonts;
};

TEST_F(FontsTest, EveryLetterOfTheGamesLanguagesHasAGlyph) {
    if (!fonts.loadedAll()) GTEST_SKIP() << "DejaVu fonts are not installed (fonts-dejavu-core)";
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"English", "The quick brown fox"},     {"Russian", "Съешь же ещё этих мягких французских булок ЁЖ"},
        {"Ukrainian", "Ґанок їжак Єва"},        {"Turkish", "Pijamalı hasta yağız şoföre çabucak güvendi İĞŞ"},
        {"Polish", "Zażółć gęślą jaźń ŁĄĘŚŹŻ"},
    };
    for (front::FontFace face : {front::FontFace::Sans, front::FontFace::SansBold, front::FontFace::Mono}) {
        // FindGlyphNoFallback gives null for a missing letter, where FindGlyph would return the
        // fallback glyph and hide the gap.
        ImFont* font = fonts.face(face);
        for (const auto& c : cases)
            for (ImWchar ch : codePoints(c.text))
                EXPECT_NE(font->FindGlyphNoFallback(ch), nullptr)
                    << c.language << ": U+" << std::hex << static_cast<int>(ch) << " would show as a box";
    }
    // The check can fail: letters outside the loaded ranges have no glyph.
    EXPECT_EQ(fonts.face(front::FontFace::Sans)->FindGlyphNoFallback(0x4E2D), nullptr);
}

// Every text the shipped scenes and prefabs give a label or a button has a glyph for each of its
// letters and symbols (the house on the menu button, the empty stars), in the faces labels use.
TEST_F(FontsTest, EveryTextTheGameShipsHasItsGlyphs) {
    if (!fonts.loadedAll()) GTEST_SKIP() << "DejaVu fonts are not installed (fonts-dejavu-core)";
    const std::string key = "\"text\": \"";
    int texts = 0;
    for (const char* folder : {"prefabs", "scenes"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(PAWBROOK_DATA) / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (size_t at = file.find(key); at != std::string::npos; at = file.find(key, at)) {
                at += key.size();
                std::string t;
                // A backslash is dropped and the character after it kept, so an escaped quote does
                // not end the text. The position stops on the closing quote, and the next search
                // starts from there.
                for (; at < file.size() && file[at] != '"'; ++at) t += file[at] == '\\' ? file[++at] : file[at];
                ++texts;
                for (front::FontFace face : {front::FontFace::Sans, front::FontFace::SansBold})
                    for (ImWchar ch : codePoints(t.c_str()))
                        EXPECT_NE(fonts.face(face)->FindGlyphNoFallback(ch), nullptr)
                            << entry.path().filename() << ": \"" << t << "\" U+" << std::hex << static_cast<int>(ch);
            }
        }
    }
    // Without a floor the test would also pass after finding nothing, for instance if the files
    // wrote the key with other spacing.
    EXPECT_GT(texts, 100) << "the texts were found";
}

TEST_F(FontsTest, ACyrillicLabelMeasuresAsText) {
    if (!fonts.loadedAll()) GTEST_SKIP() << "DejaVu fonts are not installed (fonts-dejavu-core)";
    ImFont* font = fonts.face(front::FontFace::Sans);
    // Boxes for missing glyphs all share one width; real letters differ (Ш is wider than г).
    float wide = font->CalcTextSizeA(32, FLT_MAX, 0, "ШШШШ").x;
    float narrow = font->CalcTextSizeA(32, FLT_MAX, 0, "гггг").x;
    EXPECT_GT(wide, narrow * 1.3f);
    // U+0428 is Ш. FindGlyph returns the fallback glyph for a missing letter, so the code point of
    // the result tells which of the two came back.
    EXPECT_NE(font->FindGlyph(0x0428)->Codepoint, font->FallbackChar);
}

TEST(FontFaces, AreChosenByTheWordsOfTheName) {
    // Bold can come from the name or from the style. Mono wins over a bold style, and a name with
    // no known word gives the Sans family.
    const struct {
        const char* name;
        FontStyle style;
        front::FontFace face;
    } cases[] = {
        {"", FontStyle::Normal, front::FontFace::Sans},
        {"Arial", FontStyle::Normal, front::FontFace::Sans},
        {"Arial", FontStyle::Bold, front::FontFace::SansBold},
        {"Comic-Bold", FontStyle::Normal, front::FontFace::SansBold},
        {"Arial", FontStyle::BoldItalic, front::FontFace::SansBoldItalic},
        {"DejaVu Sans Mono", FontStyle::Bold, front::FontFace::Mono},
        {"Courier", FontStyle::Normal, front::FontFace::Mono},
        {"Times Serif", FontStyle::Normal, front::FontFace::Serif},
        {"DejaVu Sans", FontStyle::Normal, front::FontFace::Sans},
    };
    for (const auto& c : cases) EXPECT_EQ(front::faceFor(c.name, c.style), c.face) << c.name;
}

}  // namespace
