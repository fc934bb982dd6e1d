#pragma once
// The DejaVu fonts in Dear ImGui's atlas, with Latin (Turkish and Polish letters included) and
// Cyrillic glyphs. A font name picks a face by its words ("bold", "mono", "serif", "italic");
// anything else is DejaVu Sans. Text is drawn at any size by scaling the face.
#include "engine/gui/GuiStyle.h"

#include <string>
#include <string_view>

struct ImFont;

namespace pb::front {

enum class FontFace { Sans, SansBold, SansItalic, SansBoldItalic, Mono, Serif, Count };

FontFace faceFor(std::string_view fontName, FontStyle style = FontStyle::Normal);

class Fonts {
public:
    static constexpr float kAtlasSize = 32;  // pixels; larger text scales this

    // Loads the faces into the current ImGui context's atlas, before its first frame. A missing
    // file falls back to ImGui's own font (Latin only), with a log line. With a cache file the
    // atlas comes from it when it was built from the same faces; otherwise it is built now and
    // written there for the next run.
    void load(const std::string& folder = defaultFolder(), const std::string& cacheFile = "");
    // Whether the last load took the atlas from its cache file.
    bool fromCache() const { return fromCache_; }
    ImFont* face(FontFace f) const;
    ImFont* face(std::string_view fontName, FontStyle style = FontStyle::Normal) const {
        return face(faceFor(fontName, style));
    }
    bool loadedAll() const { return loadedAll_; }

    static std::string defaultFolder();  // the setting-free Debian location
    // What went into an atlas of the faces in the folder: the GUI library, the sizes, the files.
    static std::string atlasKey(const std::string& folder);

private:
    ImFont* faces_[static_cast<int>(FontFace::Count)] = {};
    bool loadedAll_ = false;
    bool fromCache_ = false;
    void addFaces(const std::string& folder);
};

}  // namespace pb::front
