/*
 * Parses the texture and material file into a catalogue and answers lookups by name from it. The
 * file is read on the first call to texture(), material() or error(), and the small readers at the
 * top check and convert its entries, textures first because materials refer to them. What was read
 * is merged into a catalogue that code can add to as well, where assets made in code take
 * precedence.
 */
#include "engine/render/RenderAssets.h"

#include "engine/core/DataReader.h"

namespace pb {

namespace {

std::string assetName(const DataReader& r, const std::string& name, const std::string& where) {
    if (!isAssetName(name)) r.fail(where, quoteText(name) + " is not a plain asset name");
    return name;
}

Texture readTexture(const DataReader& r, const std::string& name, const Json& j, const std::string& where) {
    r.onlyKeys(j, where, {"pattern", "color", "colors", "cell", "size"});
    Texture t;
    t.name = assetName(r, name, where);
    // The result is an index into this list, 0 solid, 1 checker, 2 stripes, and the branches below
    // rely on that order.
    size_t pattern =
        j.contains("pattern") ? r.choice(j["pattern"], where + ".pattern", {"solid", "checker", "stripes"}) : 0;
    if (pattern == 0) {
        t.pattern = TexturePattern::Solid;
        if (j.contains("colors")) r.fail(where, "a solid texture takes \"color\", not \"colors\"");
        if (j.contains("color")) t.color = r.colour(j["color"], where + ".color");
    } else {
        t.pattern = pattern == 1 ? TexturePattern::Checker : TexturePattern::Stripes;
        std::string kind = pattern == 1 ? "checker" : "stripes";
        if (j.contains("color")) r.fail(where, "a " + kind + " texture takes \"colors\": [first, second]");
        // The two reads below index the array without a check of their own, so they count on
        // fail() not returning.
        if (!j.contains("colors") || !j["colors"].is_array() || j["colors"].size() != 2)
            r.fail(where + ".colors", "expected two colours");
        t.color = r.colour(j["colors"][0], where + ".colors[0]");
        t.color2 = r.colour(j["colors"][1], where + ".colors[1]");
    }
    if (j.contains("cell")) t.cell = r.integer(j["cell"], where + ".cell", 1, 4096);
    if (j.contains("size")) {
        const Json& s = j["size"];
        if (!s.is_array() || s.size() != 2) r.expected(where + ".size", "[width, height]", s);
        t.width = r.integer(s[0], where + ".size[0]", 1, 4096);
        t.height = r.integer(s[1], where + ".size[1]", 1, 4096);
    }
    return t;
}

std::string textureRef(const DataReader& r, const Json& j, const std::string& where, const RenderCatalogue& c) {
    if (!j.is_string()) r.expected(where, "a texture name", j);
    const std::string& name = j.get_ref<const std::string&>();
    // An empty name passes and stands for no texture. Any other must already be in the catalogue.
    if (!name.empty() && c.textures.find(name) == c.textures.end()) r.fail(where, "unknown texture " + quoteText(name));
    return name;
}

std::shared_ptr<Material> readMaterial(const DataReader& r, const std::string& name, const Json& j,
                                       const std::string& where, const RenderCatalogue& c) {
    r.onlyKeys(j, where, {"color", "mainTexture", "textures"});
    auto m = std::make_shared<Material>();
    m->name = assetName(r, name, where);
    if (j.contains("color")) m->color = r.colour(j["color"], where + ".color");
    if (j.contains("mainTexture")) m->mainTexture = textureRef(r, j["mainTexture"], where + ".mainTexture", c);
    if (j.contains("textures")) {
        const Json& slots = j["textures"];
        if (!slots.is_object()) r.expected(where + ".textures", "an object of slot: texture", slots);
        // These slots are set after "mainTexture", so a "_MainTex" entry here replaces it, and an
        // empty name clears it.
        for (const auto& item : slots.items())
            m->setTexture(item.key(), textureRef(r, item.value(), where + ".textures." + item.key(), c));
    }
    return m;
}

}  // namespace

// Reads into a local catalogue and moves it out only on success, so a failed parse leaves `out` as
// it was.
bool parseRenderCatalogue(std::string_view text, const std::string& label, RenderCatalogue& out, std::string& error) {
    RenderCatalogue c;
    bool ok = readData(text, label, error, [&](const DataReader& r, const Json& j) {
        r.onlyKeys(j, "top level", {"textures", "materials"});
        if (j.contains("textures")) {
            const Json& ts = j["textures"];
            if (!ts.is_object()) r.expected("textures", "an object of name: texture", ts);
            for (const auto& item : ts.items())
                c.textures[item.key()] = readTexture(r, item.key(), item.value(), "textures." + item.key());
        }
        // Must stay after the textures block, whatever the order in the text: textureRef() looks
        // names up in the c.textures filled there.
        if (j.contains("materials")) {
            const Json& ms = j["materials"];
            if (!ms.is_object()) r.expected("materials", "an object of name: material", ms);
            for (const auto& item : ms.items())
                c.materials[item.key()] = readMaterial(r, item.key(), item.value(), "materials." + item.key(), c);
        }
    });
    if (ok) out = std::move(c);
    return ok;
}

// The flag is set before the file is read, so a missing or broken file is tried once and its error
// kept for error(), not read again at each lookup.
void RenderAssets::load() {
    if (loaded_) return;
    loaded_ = true;
    std::string path = engine_.config().dataDir + "/textures.json";
    std::string text, why;
    if (!readTextFile(path, text, why)) {
        // A missing file is no error and leaves the catalogue with only what code defines. The
        // test goes by the start of the message from readTextFile(), so the two wordings must stay
        // in step.
        if (why.rfind("no such file", 0) != 0) error_ = why;
        return;
    }
    RenderCatalogue read;
    if (!parseRenderCatalogue(text, path, read, error_)) return;
    // try_emplace leaves an existing entry alone, which keeps an asset that was defined before the
    // first lookup.
    for (auto& [n, t] : read.textures) catalogue_.textures.try_emplace(n, std::move(t));  // assets made in code win
    for (auto& [n, m] : read.materials) catalogue_.materials.try_emplace(n, std::move(m));
}

const std::string& RenderAssets::error() {
    load();
    return error_;
}

// The pointer leads into the map, whose entries stay in place as others are added, so it remains
// valid as long as this module lives.
const Texture* RenderAssets::texture(std::string_view name) {
    load();
    auto it = catalogue_.textures.find(name);
    return it == catalogue_.textures.end() ? nullptr : &it->second;
}

std::shared_ptr<Material> RenderAssets::material(std::string_view name) {
    load();
    auto it = catalogue_.materials.find(name);
    return it == catalogue_.materials.end() ? nullptr : it->second;
}

// Does not load first: load() keeps an asset defined before it, and one defined later overwrites
// the file's. The overwrite happens in place, so a pointer already got from texture() shows the
// new values.
void RenderAssets::defineTexture(Texture t) {
    std::string n = t.name;
    catalogue_.textures[n] = std::move(t);
}

// Replaces the pointer, not the material behind it: whoever holds the old material keeps it, and
// later lookups find the new one. m must not be null, as its name is read here.
void RenderAssets::defineMaterial(std::shared_ptr<Material> m) {
    std::string n = m->name;
    catalogue_.materials[n] = std::move(m);
}

}  // namespace pb
