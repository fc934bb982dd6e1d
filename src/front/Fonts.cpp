#include "front/Fonts.h"

#include "engine/core/Log.h"
#include "front/FontAtlasCache.h"
#include "front/NameWords.h"

#include <imgui.h>

#include <filesystem>

namespace pb::front {

namespace {

// Basic Latin and Latin-1, Latin Extended-A (ğ ş ı İ ą ę ł ń ś ź ż ...), Cyrillic, general
// punctuation (dashes, quotes, the ellipsis), arrows, the technical symbols (the house ⌂),
// geometric shapes (▶ ● ■), the miscellaneous symbols (☆ ★ ♪) and the dingbats (✓ ✕).
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x0400, 0x04FF, 0x2010, 0x206F, 0x2190, 0x21FF,
                           0x2300, 0x23FF, 0x25A0, 0x25FF, 0x2600, 0x26FF, 0x2700, 0x27BF, 0};

// Each face's file, and the face it borrows when the file is absent: the italic faces come with
// fonts-dejavu-extra, which a basic install lacks; upright letters serve then.
struct FaceFile {
    const char* file;
    FontFace borrow;
};
const FaceFile kFiles[] = {
    {"DejaVuSans.ttf", FontFace::Count},        {"DejaVuSans-Bold.ttf", FontFace::Sans},
    {"DejaVuSans-Oblique.ttf", FontFace::Sans}, {"DejaVuSans-BoldOblique.ttf", FontFace::SansBold},
    {"DejaVuSansMono.ttf", FontFace::Sans},     {"DejaVuSerif.ttf", FontFace::Sans}};

}  // namespace

FontFace faceFor(std::string_view name, FontStyle style) {
    if (nameHas(name, "mono") || nameHas(name, "courier")) return FontFace::Mono;
    if (nameHas(name, "serif") && !nameHas(name, "sans")) return FontFace::Serif;
    bool bold = style == FontStyle::Bold || style == FontStyle::BoldItalic || nameHas(name, "bold");
    bool italic = style == FontStyle::Italic || style == FontStyle::BoldItalic || nameHas(name, "italic") ||
                  nameHas(name, "oblique");
    if (bold && italic) return FontFace::SansBoldItalic;
    if (bold) return FontFace::SansBold;
    if (italic) return FontFace::SansItalic;
    return FontFace::Sans;
}

std::string Fonts::defaultFolder() { return "/usr/share/fonts/truetype/dejavu"; }

std::string Fonts::atlasKey(const std::string& folder) {
    std::string key = "imgui " IMGUI_VERSION " glyph " + std::to_string(sizeof(ImFontGlyph)) + " size " +
                      std::to_string(kAtlasSize) + " ranges";
    for (ImWchar c : kRanges) key += " " + std::to_string(c);
    for (const FaceFile& face : kFiles) {
        const std::filesystem::path path = std::filesystem::path(folder) / face.file;
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) {
            key += std::string(" ") + face.file + " absent";
            continue;
        }
        const auto time = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
        key += " " + path.string() + " " + std::to_string(size) + " " + std::to_string(time);
    }
    return key;
}

void Fonts::load(const std::string& folder, const std::string& cacheFile) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    fromCache_ = false;
    const std::string key = cacheFile.empty() ? std::string() : atlasKey(folder);
    if (!cacheFile.empty() && atlas.Fonts.empty()) {
        const auto faces = loadFontAtlas(atlas, key, cacheFile);
        if (faces && faces->size() == static_cast<size_t>(FontFace::Count)) {
            for (int i = 0; i < static_cast<int>(FontFace::Count); ++i) faces_[i] = atlas.Fonts[(*faces)[i]];
            loadedAll_ = fromCache_ = true;
            return;
        }
        if (faces) atlas.Clear();  // of another shape: built afresh
    }
    addFaces(folder);
    // Only an atlas of the real faces is kept; one that fell back to the built-in font is not.
    if (cacheFile.empty() || !loadedAll_ || !atlas.Build()) return;
    std::vector<int> faceFonts;  // each face's place among the atlas's fonts (borrowed faces share one)
    for (ImFont* f : faces_) {
        int j = 0;
        while (j < atlas.Fonts.Size && atlas.Fonts[j] != f) ++j;
        faceFonts.push_back(j);
    }
    saveFontAtlas(atlas, faceFonts, key, cacheFile);
}

void Fonts::addFaces(const std::string& folder) {
    ImGuiIO& io = ImGui::GetIO();
    loadedAll_ = true;
    for (int i = 0; i < static_cast<int>(FontFace::Count); ++i) {
        const FaceFile& face = kFiles[i];
        std::string path = (std::filesystem::path(folder) / face.file).string();
        std::error_code ec;
        ImFont* f = nullptr;
        if (std::filesystem::is_regular_file(path, ec)) {
            ImFontConfig config;
            config.OversampleH = 2;
            f = io.Fonts->AddFontFromFileTTF(path.c_str(), kAtlasSize, &config, kRanges);
        }
        if (!f && face.borrow != FontFace::Count) {
            f = faces_[static_cast<int>(face.borrow)];
        } else if (!f) {
            loadedAll_ = false;
            logf("fonts: {} is missing (install fonts-dejavu-core); using the built-in font", path);
            f = io.Fonts->AddFontDefault();
        }
        faces_[i] = f;
    }
}

ImFont* Fonts::face(FontFace f) const {
    ImFont* font = faces_[static_cast<int>(f)];
    return font ? font : ImGui::GetFont();
}

}  // namespace pb::front
