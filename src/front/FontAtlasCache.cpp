/*
 * Saves a built ImGui font atlas to a binary file and restores it without rasterising. The writer
 * and the reader walk the same sequence: magic, key, texture size and coordinates, pixels, each
 * font's header and glyphs, and last the font index of each face. Values are stored as raw memory,
 * so both sides must change together. Loading checks the magic and key before it touches the
 * atlas; a failure after that clears whatever was filled in.
 */
#include "front/FontAtlasCache.h"

#include "engine/core/Log.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <type_traits>

namespace pb::front {

namespace {

// Change this whenever the order or type of anything stored changes, or older files with a
// matching key would be misread.
constexpr char kMagic[8] = {'P', 'B', 'A', 'T', 'L', 'A', 'S', '1'};
constexpr int kLineUvs = IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1;
static_assert(std::is_trivially_copyable_v<ImFontGlyph>);

// Native byte order: the file is a cache of this machine's build, never exchanged.
class Writer {
public:
    template <typename T>
    void put(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void bytes(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    const std::string& data() const { return out_; }

private:
    std::string out_;
};

class Reader {
public:
    // Keeps a reference, so the string must outlive the reader.
    explicit Reader(const std::string& in) : in_(in) {}
    template <typename T>
    bool get(T& v) {
        return bytes(&v, sizeof v);
    }
    bool bytes(void* p, size_t n) {
        // pos_ never passes the end, so this subtraction cannot wrap, whereas pos_ + n could for a
        // huge n. A failed read moves nothing.
        if (in_.size() - pos_ < n) return false;
        std::memcpy(p, in_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool done() const { return pos_ == in_.size(); }

private:
    const std::string& in_;
    size_t pos_ = 0;
};

struct FontHeader {
    float size, ascent, descent, scale;
    int metricsSurface;
    ImWchar fallback, ellipsis, dot;
    int glyphs;
};

// Fills the atlas as it reads, so false can leave it half built; the caller must then clear it.
// Each count is checked before it sizes memory or a loop.
bool readAtlas(Reader& r, ImFontAtlas& atlas, std::vector<int>& faces) {
    int width = 0, height = 0;
    // The limits hold the pixel block, one byte each, to 256 MiB even if the stored size is
    // nonsense.
    if (!r.get(width) || !r.get(height) || width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    ImVec2 uvScale, uvWhite;
    ImVec4 lines[kLineUvs];
    if (!r.get(uvScale) || !r.get(uvWhite) || !r.bytes(lines, sizeof lines)) return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Allocated with ImGui's own allocator because the atlas releases it with the matching free.
    // Until it is handed over below, a failed read must free it here.
    auto* alpha = static_cast<unsigned char*>(IM_ALLOC(pixels));
    if (!r.bytes(alpha, pixels)) {
        IM_FREE(alpha);
        return false;
    }
    atlas.TexPixelsAlpha8 = alpha;  // the atlas frees it
    atlas.TexWidth = width;
    atlas.TexHeight = height;
    atlas.TexUvScale = uvScale;
    atlas.TexUvWhitePixel = uvWhite;
    std::memcpy(atlas.TexUvLines, lines, sizeof lines);

    int fonts = 0;
    if (!r.get(fonts) || fonts <= 0 || fonts > 64) return false;
    for (int i = 0; i < fonts; ++i) {
        FontHeader h{};
        // ImGui's lookup table holds 16-bit glyph indices and reserves 0xFFFF for a missing glyph,
        // so a font must have fewer glyphs than that.
        if (!r.get(h) || h.glyphs <= 0 || h.glyphs >= 0xFFFF) return false;
        ImFont* font = IM_NEW(ImFont)();
        atlas.Fonts.push_back(font);  // owned by the atlas from here on
        font->ContainerAtlas = &atlas;
        font->FontSize = h.size;
        font->Ascent = h.ascent;
        font->Descent = h.descent;
        font->Scale = h.scale;
        font->MetricsTotalSurface = h.metricsSurface;
        font->FallbackChar = h.fallback;
        font->EllipsisChar = h.ellipsis;
        font->DotChar = h.dot;
        font->Glyphs.resize(h.glyphs);
        if (!r.bytes(font->Glyphs.Data, sizeof(ImFontGlyph) * static_cast<size_t>(h.glyphs))) return false;
        // The lookup table is not stored; it is derived from the glyphs and the fallback
        // character, so both must be in place first.
        font->BuildLookupTable();
    }
    int count = 0;
    if (!r.get(count) || count <= 0 || count > 64) return false;
    // Every index must name a font read above, since callers use it directly on atlas.Fonts.
    faces.resize(static_cast<size_t>(count));
    for (int& f : faces)
        if (!r.get(f) || f < 0 || f >= fonts) return false;
    // Bytes left over mean the file does not have the expected layout, so it counts as damaged.
    if (!r.done()) return false;
    atlas.TexReady = true;
    return true;
}

}  // namespace

bool saveFontAtlas(const ImFontAtlas& atlas, std::span<const int> faceFonts, const std::string& key,
                   const std::string& path) {
    // An atlas that has not been built has no pixels to store.
    if (!atlas.TexPixelsAlpha8 || atlas.Fonts.Size == 0) return false;
    Writer w;
    w.bytes(kMagic, sizeof kMagic);
    // The fixed width matters: loadFontAtlas reads the length back as a uint32_t.
    w.put(static_cast<uint32_t>(key.size()));
    w.bytes(key.data(), key.size());
    w.put(atlas.TexWidth);
    w.put(atlas.TexHeight);
    w.put(atlas.TexUvScale);
    w.put(atlas.TexUvWhitePixel);
    w.bytes(atlas.TexUvLines, sizeof(ImVec4) * kLineUvs);
    w.bytes(atlas.TexPixelsAlpha8, static_cast<size_t>(atlas.TexWidth) * static_cast<size_t>(atlas.TexHeight));
    w.put(atlas.Fonts.Size);
    for (const ImFont* font : atlas.Fonts) {
        const FontHeader h{
            font->FontSize,     font->Ascent,       font->Descent, font->Scale,      font->MetricsTotalSurface,
            font->FallbackChar, font->EllipsisChar, font->DotChar, font->Glyphs.Size};
        w.put(h);
        w.bytes(font->Glyphs.Data, sizeof(ImFontGlyph) * static_cast<size_t>(font->Glyphs.Size));
    }
    w.put(static_cast<int>(faceFonts.size()));
    for (int f : faceFonts) w.put(f);

    // Written aside and renamed, so that a reader never sees half a file.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one file system.
    const fs::path temp = target.string() + ".part";
    {
        // The inner block closes the stream, flushing its buffer, before the file is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(w.data().data(), static_cast<std::streamsize>(w.data().size()));
        if (!out) {
            logf("fonts: cannot write the atlas cache {}", path);
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        logf("fonts: cannot write the atlas cache {}: {}", path, ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

std::optional<std::vector<int>> loadFontAtlas(ImFontAtlas& atlas, const std::string& key, const std::string& path) {
    // Opening at the end lets tellg give the size; a failed tellg returns -1, which the max below
    // turns into 0.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::string data(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) return std::nullopt;
    Reader r(data);
    char magic[sizeof kMagic];
    uint32_t keySize = 0;
    // The key's length is compared before the string is allocated, so a corrupt length cannot
    // request a huge buffer. A mismatch returns quietly, with the atlas untouched.
    if (!r.bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !r.get(keySize) ||
        keySize != key.size())
        return std::nullopt;
    std::string stored(keySize, '\0');
    if (!r.bytes(stored.data(), keySize) || stored != key) return std::nullopt;
    std::vector<int> faces;
    if (!readAtlas(r, atlas, faces)) {
        logf("fonts: the atlas cache {} is damaged; the faces are rasterised again", path);
        // Releases the pixels and fonts taken over before the failure, so the caller can build
        // into an empty atlas.
        atlas.Clear();
        return std::nullopt;
    }
    return faces;
}

}  // namespace pb::front
