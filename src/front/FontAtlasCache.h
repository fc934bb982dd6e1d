#pragma once
// A built font atlas kept in a file, so that a window's first frame does not rasterise the faces
// again: the atlas's pixels, the white pixel's and the baked lines' coordinates, and every font's
// metrics and glyphs, with which face uses which font. A file counts only when its key (what went
// into the atlas: the GUI library's version, the sizes and the font files) matches.
#include <optional>
#include <span>
#include <string>
#include <vector>

struct ImFontAtlas;

namespace pb::front {

// Writes a built atlas; false (with a log line) when the file cannot be written.
bool saveFontAtlas(const ImFontAtlas& atlas, std::span<const int> faceFonts, const std::string& key,
                   const std::string& path);

// Fills an empty atlas from the file and returns each face's font index; nullopt, leaving the
// atlas empty, when the file is absent, of another key or damaged.
std::optional<std::vector<int>> loadFontAtlas(ImFontAtlas& atlas, const std::string& key, const std::string& path);

}  // namespace pb::front
